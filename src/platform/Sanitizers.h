// Whether this build runs under AddressSanitizer, as gcc and clang each say
// it. A sanitized program reserves terabytes of address space for its
// shadow memory before main, so an address-space limit (RLIMIT_AS) cannot
// be set on a program of such a build: its helpers limit their heap
// through the sanitizer's own options instead.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QRX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QRX_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef QRX_ADDRESS_SANITIZER
#define QRX_ADDRESS_SANITIZER 0
#endif
