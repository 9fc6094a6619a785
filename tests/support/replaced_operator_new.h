// Replaces the global operator new and delete of an executable (the shared
// libraries it loads reach them too) by malloc and free behind a hook of the
// program's own: ReplacedOperatorNew(size) answers the memory or null, and
// the throwing forms throw std::bad_alloc for null. Include this in exactly
// one source file of the executable, after defining the hook.
#pragma once

#include <cstdlib>
#include <new>

void* ReplacedOperatorNew(std::size_t size) noexcept;

namespace corvane::test::detail {

inline void* NewOrThrow(std::size_t size)
{
    void* memory = ReplacedOperatorNew(size);
    if (!memory) {
        throw std::bad_alloc();
    }
    return memory;
}

} // namespace corvane::test::detail

// Every form is kept out of line: inlined, the allocation inside it and
// the matching delete look mismatched to the compiler.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    return corvane::test::detail::NewOrThrow(size);
}
__attribute__((noinline)) void* operator new[](std::size_t size)
{
    return corvane::test::detail::NewOrThrow(size);
}
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return ReplacedOperatorNew(size);
}
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return ReplacedOperatorNew(size);
}
__attribute__((noinline)) void operator delete(void* memory) noexcept
{
    std::free(memory);
}
__attribute__((noinline)) void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
__attribute__((noinline)) void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
__attribute__((noinline)) void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
__attribute__((noinline)) void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
__attribute__((noinline)) void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
