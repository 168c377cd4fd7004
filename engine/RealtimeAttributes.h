#pragma once

/** Marks a function of the audio path that must never block: no allocation, lock or system
    call in anything it calls. clang checks callers' bodies at compile time
    (-Wfunction-effects) and, built with -fsanitize=realtime, treats each call as a real-time
    context at run time; other compilers see nothing. */
#if defined(__clang__) && defined(__has_cpp_attribute)
 #if __has_cpp_attribute(clang::nonblocking)
  #define TIDEWELL_NONBLOCKING [[clang::nonblocking]]
 #endif
#endif

#ifndef TIDEWELL_NONBLOCKING
 #define TIDEWELL_NONBLOCKING
#endif
