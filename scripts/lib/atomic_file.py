"""Writes a file whole or not at all, as the C++ tools' AtomicFile and the shell
scripts' atomic_write (atomic-write.sh beside this file) do: into a new
temporary file in the target's folder, flushed to the disk, then renamed over
the target. On any failure the temporary file is removed, the exception
goes on, and a file that was there keeps its old contents. A target that
exists but is no regular file (a device, a pipe) would itself be replaced by
the rename, so it is written in place.

The Python scripts (docs/tools, tests/cross-arch) import it from here. As a
program, copies its standard input into FILE that way:
    atomic_file.py FILE < DATA
"""

import contextlib
import os
import shutil
import sys
import tempfile


@contextlib.contextmanager
def atomic_file(path, mode="wb", **open_arguments):
    """Opens a temporary file beside `path` for writing ("wb" or "w"), and
    puts it in place of `path` when the block ends without an exception."""
    path = os.path.realpath(path)  # a symbolic link stays and its file is replaced
    if os.path.exists(path) and not os.path.isfile(path):
        with open(path, mode, **open_arguments) as file:
            yield file
        return
    folder, name = os.path.split(path)
    descriptor, temporary = tempfile.mkstemp(prefix=f".{name}.", dir=folder)
    try:
        with os.fdopen(descriptor, mode, **open_arguments) as file:
            yield file
            file.flush()
            os.fsync(file.fileno())
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(temporary, os.stat(path).st_mode & 0o7777 if os.path.exists(path) else 0o666 & ~umask)
        os.replace(temporary, path)
    except BaseException:
        with contextlib.suppress(FileNotFoundError):
            os.unlink(temporary)
        raise


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: atomic_file.py FILE < DATA")
    try:
        with atomic_file(sys.argv[1]) as target:
            shutil.copyfileobj(sys.stdin.buffer, target)
    except OSError as error:
        sys.exit(f"atomic_file.py: cannot write {sys.argv[1]}: {error.strerror}")
