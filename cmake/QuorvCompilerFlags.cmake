# The one place for compiler settings of the whole tree.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_compile_options(-Wall -Wextra)
if(QUORV_WERROR)
  add_compile_options(-Werror)
endif()

# A module built with GNU unique symbols can never be unloaded; the host unloads the plug-in.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fno-gnu-unique QUORV_HAS_NO_GNU_UNIQUE)
if(QUORV_HAS_NO_GNU_UNIQUE)
  add_compile_options(-fno-gnu-unique)
endif()

# Our shared libraries never have their functions replaced by another library's: calls inside
# one (decomp_affine to Quat's constructor) go straight to the function and may be inlined,
# instead of through the procedure linkage table.
check_cxx_compiler_flag(-fno-semantic-interposition QUORV_HAS_NO_SEMANTIC_INTERPOSITION)
if(QUORV_HAS_NO_SEMANTIC_INTERPOSITION)
  add_compile_options(-fno-semantic-interposition)
endif()

if(QUORV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz builds instrument every library for coverage and memory errors; only the fuzz
# targets themselves link the libFuzzer driver. Undefined behaviour stops the run as a
# finding, as a memory error does: a sanitizer that only prints would let it go uncounted.
if(QUORV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A test or fuzz helper that links the plug-in's code directly uses this.
function(quorv_warnings_as_errors target)
  if(QUORV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
