#pragma once
// Installs a recording prompt for the lifetime of a test case and puts back the one before it, so the
// questions and notices of the logic are answered and kept for the case to check.
#include "core/Uqvprompt.h"

#include <memory>

template <class TRecordingPrompt> class TPromptScope {
public:
    TPromptScope()
    {
        auto p = std::make_unique<TRecordingPrompt>();
        prompt = p.get();
        m_previous = SetQvPrompt(std::move(p));
    }
    ~TPromptScope() { SetQvPrompt(std::move(m_previous)); }
    TPromptScope(const TPromptScope &) = delete;
    TPromptScope &operator=(const TPromptScope &) = delete;
    TRecordingPrompt *prompt;

private:
    std::unique_ptr<TqvPrompt> m_previous;
};
