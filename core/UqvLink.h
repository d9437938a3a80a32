#pragma once
// One slot of the link registries through which a subsystem reaches what lives above it (SubsystemLinks,
// HotelWindowLinks, FrontDeskOpeners, HdReportLinks, BillingBoxLinks, WareReportLinks, WarePickers): a
// function that the subsystem above fills when the composition root installs the links
// (InstallSubsystemLinks) and that the code below it calls.
//
// The composition root fills every slot, in every edition, before the first window opens; a caller calls
// a slot as it stands:
//
//     HotelWindowLinks().ShowRoomHint(stay, true, at);
//
// A slot that is empty when it is called is a programming error (a subsystem that does not fill it, or a
// test that installs only part of the links and reaches a slot it left empty): the call reports it as a
// critical message of the category "vexo.links" (which fails the running test) and throws
// EqvLinkNotFilled, whose text names the slot and which the window kit's guard shows.
//
// Each registry lists its slots (Slots()), so that a test of the composition root sees every one filled.
#include "platform/Exception.h"

#include <QString>
#include <functional>
#include <type_traits>
#include <utility>

// The failure of a call to an empty slot.
VEXO_DECLARE_EXCEPTION(EqvLinkNotFilled, Exception);

// Reports the call to the empty slot of that name and throws EqvLinkNotFilled.
[[noreturn]] void LinkNotFilled(const QString &name);

// What every slot has, whatever its function: its name and whether it is filled.
class TqvLinkSlot {
public:
    virtual ~TqvLinkSlot() = default;
    const char *Name() const { return m_name; }
    virtual bool Filled() const = 0;

protected:
    explicit TqvLinkSlot(const char *name) : m_name(name) {}
    TqvLinkSlot(const TqvLinkSlot &) = default;
    TqvLinkSlot &operator=(const TqvLinkSlot &) = default;

private:
    const char *m_name;
};

template <class Signature> class TqvLink;

// A slot whose function has the signature R(Args...), named after the registry's member:
//     TqvLink<void(QWidget *owner)> ShowFrmJzStyleSet{"ShowFrmJzStyleSet"};
template <class R, class... Args> class TqvLink<R(Args...)> final : public TqvLinkSlot {
public:
    explicit TqvLink(const char *name) : TqvLinkSlot(name) {}

    // Fills the slot with a function (nullptr empties it); the slot keeps its name.
    template <class F>
    requires(!std::is_base_of_v<TqvLinkSlot, std::remove_cvref_t<F>> &&
             std::is_assignable_v<std::function<R(Args...)> &, F>) TqvLink &
    operator=(F &&function)
    {
        m_function = std::forward<F>(function);
        return *this;
    }

    bool Filled() const override { return static_cast<bool>(m_function); }
    explicit operator bool() const { return Filled(); }

    // Calls the function; an empty slot throws EqvLinkNotFilled.
    R operator()(Args... args) const
    {
        if (!m_function)
            LinkNotFilled(QLatin1String(Name()));
        return m_function(std::forward<Args>(args)...);
    }

private:
    std::function<R(Args...)> m_function;
};
