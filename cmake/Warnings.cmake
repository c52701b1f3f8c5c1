add_compile_options(-Wall -Wextra)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 warns about its own std::variant/optional internals under -O2; these are not ours.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-maybe-uninitialized>)
  # g++ 12 at -O2 reports std::string concatenations inside libstdc++ as out of bounds (a known
  # false positive of that release's -Warray-bounds).
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-array-bounds>)
  # The same false positive in the guise of -Wstringop-overflow (a literal appended to a string
  # built from a constexpr name, inlined into a template).
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-stringop-overflow>)
endif()
# CI builds with CORVEL_WERROR=ON so a new warning fails the change that brings it. Off by default:
# a newer compiler with new warnings must not break a user's build.
option(CORVEL_WERROR "Treat compiler warnings as errors" OFF)
if(CORVEL_WERROR)
  add_compile_options(-Werror)
endif()
