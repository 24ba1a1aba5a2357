#pragma once
// Whether the build runs under the address or the thread sanitizer, asked the same way of GCC (which defines
// __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__) and of clang (which answers only __has_feature).

#if defined(__SANITIZE_ADDRESS__)
#define SF_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SF_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define SF_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SF_THREAD_SANITIZER 1
#endif
#endif
