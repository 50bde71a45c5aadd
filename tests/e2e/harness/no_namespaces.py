"""Runs a command where no process can make a new namespace, as a container's default seccomp profile has it
(Docker's and Podman's refuse unshare, setns and clone with a namespace flag to a process without CAP_SYS_ADMIN, and
clone3 as not implemented, so that the C library falls back to clone): bubblewrap then fails there as it does in such
a container.

    python3 tests/e2e/harness/no_namespaces.py PROGRAM [ARGUMENT...]

The filter is installed in this process, which then becomes the program (same process id); it holds for everything
the program starts.
"""

import ctypes
import errno
import os
import platform
import struct
import sys

# Per architecture: the audit architecture number and the system calls unshare, setns, clone, clone3.
ARCHITECTURES = {
    "x86_64": (0xC000003E, {"unshare": 272, "setns": 308, "clone": 56, "clone3": 435}),
    "aarch64": (0xC00000B7, {"unshare": 97, "setns": 268, "clone": 220, "clone3": 435}),
}
# CLONE_NEWNS, CLONE_NEWCGROUP, CLONE_NEWUTS, CLONE_NEWIPC, CLONE_NEWUSER, CLONE_NEWPID, CLONE_NEWNET
NAMESPACE_FLAGS = 0x00020000 | 0x02000000 | 0x04000000 | 0x08000000 | 0x10000000 | 0x20000000 | 0x40000000

# Classic BPF as seccomp reads it: struct seccomp_data starts with nr (u32), arch (u32), ip (u64), args[6] (u64).
LOAD_WORD, JUMP_EQUAL, JUMP_SET, RETURN = 0x20, 0x15, 0x45, 0x06
ALLOW, ERRNO = 0x7FFF0000, 0x00050000
PR_SET_NO_NEW_PRIVS, PR_SET_SECCOMP, SECCOMP_MODE_FILTER = 38, 22, 2


def filter_program():
    arch, calls = ARCHITECTURES[platform.machine()]
    program = [
        (LOAD_WORD, 0, 0, 4),  # 0: arch
        (JUMP_EQUAL, 0, 7, arch),  # 1: another architecture's calls: allowed (-> 9)
        (LOAD_WORD, 0, 0, 0),  # 2: nr
        (JUMP_EQUAL, 7, 0, calls["unshare"]),  # 3: -> 11 EPERM
        (JUMP_EQUAL, 6, 0, calls["setns"]),  # 4: -> 11 EPERM
        (JUMP_EQUAL, 6, 0, calls["clone3"]),  # 5: -> 12 ENOSYS
        (JUMP_EQUAL, 0, 3, calls["clone"]),  # 6: anything else: allowed (-> 10)
        (LOAD_WORD, 0, 0, 16),  # 7: clone's flags (the low half of its first argument)
        (JUMP_SET, 2, 1, NAMESPACE_FLAGS),  # 8: -> 11 EPERM, otherwise -> 10
        (RETURN, 0, 0, ALLOW),  # 9
        (RETURN, 0, 0, ALLOW),  # 10
        (RETURN, 0, 0, ERRNO | errno.EPERM),  # 11
        (RETURN, 0, 0, ERRNO | errno.ENOSYS),  # 12
    ]
    return b"".join(struct.pack("HBBI", *instruction) for instruction in program), len(program)


def forbid_namespaces():
    code, count = filter_program()
    buffer = ctypes.create_string_buffer(code, len(code))

    class Program(ctypes.Structure):
        _fields_ = [("len", ctypes.c_ushort), ("filter", ctypes.c_void_p)]

    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl.argtypes = [ctypes.c_int, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
    if libc.prctl(PR_SET_NO_NEW_PRIVS, 1, None, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_NO_NEW_PRIVS)")
    program = Program(count, ctypes.cast(buffer, ctypes.c_void_p))
    if libc.prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, ctypes.byref(program), 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_SECCOMP)")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    forbid_namespaces()
    os.execv(sys.argv[1], sys.argv[1:])
