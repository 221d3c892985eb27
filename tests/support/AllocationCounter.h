#pragma once
// Replaces the global operator new and delete so that a test or benchmark can count heap allocations
// (a steady frame must make none). Write TARVO_COUNT_ALLOCATIONS(statement) once, at global scope, in
// one file of the executable; `statement` runs on every allocation, e.g. `++allocations`.
//
// Every plain form goes through malloc and free, the array and no-throw ones too: a memory checker
// that sees one form replaced and another of its own reports the pairs it cannot match. The aligned
// forms stay the runtime's own, new and delete alike. An optimising GCC inlines these into a
// new-expression's delete and then sees free() meet a pointer from operator new: that pairing is
// this file's whole design, so the warning is silenced for the definitions alone.

#include <cstdlib>
#include <new>

// clang-format off
#define TARVO_COUNT_ALLOCATIONS(statement)                                   \
    _Pragma("GCC diagnostic push")                                           \
    _Pragma("GCC diagnostic ignored \"-Wmismatched-new-delete\"")            \
    void* operator new(std::size_t size) {                                   \
        statement;                                                           \
        if (void* p = std::malloc(size ? size : 1)) return p;                \
        throw std::bad_alloc();                                              \
    }                                                                        \
    void* operator new[](std::size_t size) {                                 \
        statement;                                                           \
        if (void* p = std::malloc(size ? size : 1)) return p;                \
        throw std::bad_alloc();                                              \
    }                                                                        \
    void* operator new(std::size_t size, const std::nothrow_t&) noexcept {   \
        statement;                                                           \
        return std::malloc(size ? size : 1);                                 \
    }                                                                        \
    void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { \
        statement;                                                           \
        return std::malloc(size ? size : 1);                                 \
    }                                                                        \
    void operator delete(void* p) noexcept {                                 \
        std::free(p);                                                        \
    }                                                                        \
    void operator delete[](void* p) noexcept {                               \
        std::free(p);                                                        \
    }                                                                        \
    void operator delete(void* p, std::size_t) noexcept {                    \
        std::free(p);                                                        \
    }                                                                        \
    void operator delete[](void* p, std::size_t) noexcept {                  \
        std::free(p);                                                        \
    }                                                                        \
    void operator delete(void* p, const std::nothrow_t&) noexcept {          \
        std::free(p);                                                        \
    }                                                                        \
    void operator delete[](void* p, const std::nothrow_t&) noexcept {        \
        std::free(p);                                                        \
    }                                                                        \
    _Pragma("GCC diagnostic pop")
// clang-format on
