#pragma once
// A growable byte buffer and the block functions behind it.
//
// A block comes from the process's general-purpose allocator (malloc); its capacity is the size the
// allocator reports for it, so a block that the allocator rounded up absorbs small appends. Growth is
// exact: a block that is too small is reallocated to precisely the size needed, and blocks never
// shrink except through Release.
#include <cstdint>
#include <cstdlib>
#include <memory>

struct TqvBlockFree {
    void operator()(std::uint8_t *block) const noexcept { std::free(block); }
};
// An owned block of the general-purpose allocator.
using TqvBlock = std::unique_ptr<std::uint8_t, TqvBlockFree>;

// A new block of n bytes; null for n = 0 or when the allocator refuses.
TqvBlock BufferAlloc(std::uint32_t n);
// Keeps the block when it is not null and holds at least n bytes; otherwise reallocates it to exactly
// n bytes, keeping its content (a new block for null). False when that fails: the block is then
// unchanged and still valid.
bool BufferRealloc(TqvBlock &block, std::uint32_t n);
// Frees a non-null block and sets the variable to null.
void BufferFree(TqvBlock &block);
// The allocator's size of the block, 0 for null.
std::uint32_t BufferSize(const TqvBlock &block);

// A growable byte buffer: a block and the number of bytes held at its start. The length never
// exceeds the capacity; without a block the length is 0. Carries no lock: a buffer shared between
// threads is guarded by its owner.
class TqvBuffer {
public:
    TqvBuffer() = default;
    // Empty, then Append of the n bytes.
    TqvBuffer(const void *data, std::uint32_t n);
    // Empty, then Assign of the other buffer.
    TqvBuffer(const TqvBuffer &other);
    TqvBuffer &operator=(const TqvBuffer &other);
    virtual ~TqvBuffer();

    // Copies the other buffer's bytes and length (the buffer itself: nothing). Raises Exception when
    // the block cannot be had; the buffer then stays as it was.
    void Assign(const TqvBuffer &other);
    // Appends n bytes (n = 0: nothing). Raises Exception when the block cannot grow; the buffer then
    // stays as it was.
    void Append(const void *data, std::uint32_t n);
    // Appends n bytes equal to the low byte of the value and returns the address of the first of them
    // (null for n = 0). Raises Exception when the block cannot grow (buffer unchanged).
    std::uint8_t *AppendFill(int value, std::uint32_t n);
    // n = 0: nothing; n below the length: the remaining bytes move to the front; otherwise empties.
    virtual void DropFront(std::uint32_t n);
    // n = 0: nothing; n below the length: the length drops by n; otherwise empties.
    virtual void DropBack(std::uint32_t n);
    // Length 0, block kept.
    void Clear();
    // Frees the block, length 0.
    void Release();

    std::uint32_t GetLength() const { return m_length; }
    // The block's start, null without a block; valid until the next operation that may move the block.
    std::uint8_t *GetData() { return m_data.get(); }
    const std::uint8_t *GetData() const { return m_data.get(); }
    // Address of the byte at the index. Raises Exception "No buffer exists." without a block and
    // "Index out of bound." for an index not below the length (the block is tested first).
    std::uint8_t *At(std::uint32_t index);

protected:
    // Makes the block hold at least `needed` bytes; raises Exception when it cannot.
    void Reserve(std::uint64_t needed);

    TqvBlock m_data;
    std::uint32_t m_length = 0;
};
