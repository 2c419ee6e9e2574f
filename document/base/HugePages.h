#pragma once
// Large buffers that a load fills at once (the file's bytes, the decoded text) are
// asked to be backed by huge pages where the system offers them on request: filling
// them then takes one page fault per 2 MB instead of one per 4 KB, which is most of
// the time a fresh buffer costs. Internal to document/.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ardelka {

// Advises the whole huge pages inside [data, data + bytes); call it before the
// buffer is first written. Smaller buffers and other systems are left alone.
inline void AdviseHugePages(void* data, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (bytes < 4 * kHuge)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// text copied into a new string with room for capacity units, whose pages are advised
// before the copy first writes them (a big paste: one copy instead of a page fault for
// every 4 KB).
inline std::u16string CopiedOntoHugePages(std::u16string_view text, std::size_t capacity = 0)
{
    std::u16string copy;
    copy.reserve(std::max(capacity, text.size()));
    AdviseHugePages(copy.data(), copy.capacity() * sizeof(char16_t));
    copy.assign(text);
    return copy;
}

} // namespace ardelka
