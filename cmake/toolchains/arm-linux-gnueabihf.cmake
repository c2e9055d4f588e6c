# Cross build for 32-bit ARM boards: ARMv7-A, hard-float, with NEON; the
# programs run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(VORSAN_CROSS_TRIPLE arm-linux-gnueabihf)
set(VORSAN_CROSS_EMULATOR qemu-arm-static)
# Large-file support everywhere (framework, program and tests): without it
# readdir fails with EOVERFLOW where the kernel hands out 64-bit directory
# offsets (a 32-bit program on a 64-bit kernel, some file systems on boards),
# so the framework's font scan finds no font and no text is drawn; and no
# file could grow past 2 GiB.
set(VORSAN_ARMHF_FLAGS "-march=armv7-a -mfpu=neon-vfpv4 -mfloat-abi=hard -D_FILE_OFFSET_BITS=64")
set(CMAKE_C_FLAGS_INIT "${VORSAN_ARMHF_FLAGS}")
# -Wno-psabi: GCC notes an ABI change of GCC 7.1 on every std::vector
# iterator passed by value; nothing here is linked against such old code.
set(CMAKE_CXX_FLAGS_INIT "${VORSAN_ARMHF_FLAGS} -Wno-psabi")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
