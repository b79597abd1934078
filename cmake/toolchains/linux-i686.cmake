# The platform-free code built as 32-bit x86 Linux programs for the processor the 32-bit
# Zumaro.exe is built for (mingw-w64's default, with no SSE), run under qemu-i386: this machine
# cannot run 32-bit programs itself. Needs g++-multilib and qemu-user; only the tests are meant
# to be built this way (-DZUMARO_GUI=OFF).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32 -march=pentiumpro")
set(CMAKE_CXX_FLAGS_INIT "-m32 -march=pentiumpro")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")
# The richest processor qemu offers: each SIMD loop a 32-bit program may take runs.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -cpu max)
