# What both cross toolchains share: Debian's cross compiler for the target
# triple VORSAN_CROSS_TRIPLE, and the target's libraries from Debian's
# multiarch packages (/usr/lib/<triple>, /usr/include/<triple>; scripts/setup
# installs them as NAME:armhf and NAME:arm64). The programs run under
# qemu-user, explicitly or through the kernel's binfmt registration.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VORSAN_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VORSAN_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VORSAN_CROSS_TRIPLE})
# Libraries and headers of the target only (the cross compiler's own tree,
# and the multiarch folders through CMAKE_LIBRARY_ARCHITECTURE); programs
# of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VORSAN_CROSS_TRIPLE} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Debian's wrapper reads the target's .pc files only.
set(PKG_CONFIG_EXECUTABLE ${VORSAN_CROSS_TRIPLE}-pkg-config CACHE FILEPATH "pkg-config for the target")
set(CMAKE_CROSSCOMPILING_EMULATOR ${VORSAN_CROSS_EMULATOR} -L /usr/${VORSAN_CROSS_TRIPLE})
