"""scripts/apt-as-root.sh against stand-ins for apt-get and sudo: it waits for a package lock another process holds
(saying so), gives up after its limit, tries again when apt met a lock after all, keeps DEBIAN_FRONTEND through
sudo's reset environment, and tells a user without sudo rights what to run as root."""

import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "apt-as-root.sh"

# apt-get: records DEBIAN_FRONTEND and its arguments, one call a line; while the file "lock-failures" holds a
# number above zero, it fails as apt does on a lock, counting down.
FAKE_APT = r"""#!/bin/bash
echo "${DEBIAN_FRONTEND:-unset}|$*" >>"$FAKE/calls"
if [ "$(cat "$FAKE/lock-failures" 2>/dev/null || echo 0)" -gt 0 ]; then
  echo $(($(cat "$FAKE/lock-failures") - 1)) >"$FAKE/lock-failures"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 1 (apt-get)" >&2
  exit 100
fi
exit "$(cat "$FAKE/status" 2>/dev/null || echo 0)"
"""
# sudo: refuses when the file "refuse" exists; otherwise runs the command in a reset environment, as env_reset does.
FAKE_SUDO = r"""#!/bin/bash
[ -e "$FAKE/refuse" ] && { echo "sudo: a password is required" >&2; exit 1; }
[ "$1" = -n ] && shift
exec env -i PATH="$PATH" FAKE="$FAKE" "$@"
"""


class AptAsRoot(unittest.TestCase):
    def setUp(self):
        self.fake = Path(tempfile.mkdtemp(prefix="apt-as-root-"))
        self.addCleanup(shutil.rmtree, self.fake, ignore_errors=True)
        bin_dir = self.fake / "bin"
        bin_dir.mkdir()
        for name, text in (("apt-get", FAKE_APT), ("sudo", FAKE_SUDO)):
            (bin_dir / name).write_text(text)
            (bin_dir / name).chmod(0o755)
        self.lock = self.fake / "lock-frontend"
        self.lock.touch()
        self.env = {"PATH": f"{bin_dir}:/usr/bin:/bin", "FAKE": str(self.fake), "LANG": "C.UTF-8",
                    "TIDEWICK_APT_LOCKS": f"{self.fake / 'no-such-lock'} {self.lock}"}

    def run_script(self, *args, as_user=False, **env):
        """The script as root, or as an ordinary user (a user namespace without a mapping makes root nobody)."""
        command = ["bash", str(SCRIPT), *args]
        if as_user and os.geteuid() == 0:
            if subprocess.run(["unshare", "--user", "true"], capture_output=True).returncode != 0:
                self.skipTest("run as root, and this machine makes no user namespace to be an ordinary user in")
            command = ["unshare", "--user", *command]
        started = time.monotonic()
        result = subprocess.run(command, env={**self.env, **env}, capture_output=True, text=True, timeout=60,
                                stdin=subprocess.DEVNULL)
        return result, time.monotonic() - started

    def calls(self):
        path = self.fake / "calls"
        return path.read_text().splitlines() if path.exists() else []

    def hold_lock(self, seconds):
        """Another process holding an fcntl lock on the lock file, as apt and dpkg take theirs; its process id."""
        holder = subprocess.Popen([sys.executable, "-c", (
            "import fcntl, sys, time\n"
            "f = open(sys.argv[1], 'w'); fcntl.lockf(f, fcntl.LOCK_EX); print('held', flush=True)\n"
            "time.sleep(float(sys.argv[2]))\n"), str(self.lock), str(seconds)], stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), "held")
        return holder.pid

    def test_free_lock_runs_apt_at_once_and_noninteractive(self):
        result, _ = self.run_script("--update", "install", "--no-install-recommends", "a", "b")
        self.assertEqual(result.returncode, 0, result.stderr)
        calls = self.calls()
        self.assertEqual(len(calls), 2, calls)
        self.assertRegex(calls[0], r"^noninteractive\|-y -q -o DPkg::Lock::Timeout=\d+ update$")
        self.assertRegex(calls[1],
                         r"^noninteractive\|-y -q -o DPkg::Lock::Timeout=\d+ install --no-install-recommends a b$")
        self.assertNotIn("Waiting", result.stderr)

    def test_held_lock_is_waited_for_and_said(self):
        pid = self.hold_lock(3)
        result, took = self.run_script("install", "a")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(f"Waiting for python3 (process {pid}) to finish with the package lock", result.stderr)
        self.assertIn("Waiting up to 15 minutes", result.stderr)
        self.assertIn("The package lock is free again; going on.", result.stderr)
        self.assertGreaterEqual(took, 2.5)
        self.assertEqual(len(self.calls()), 1, self.calls())

    def test_lock_held_past_the_limit_gives_up_without_running_apt(self):
        pid = self.hold_lock(30)
        result, took = self.run_script("install", "a", TIDEWICK_APT_LOCK_WAIT="2")
        self.assertEqual(result.returncode, 1)
        self.assertIn(f"Gave up waiting: python3 (process {pid}) still holds the package lock after 2 seconds",
                      result.stderr)
        self.assertLess(took, 20)
        self.assertEqual(self.calls(), [])

    def test_lock_met_by_apt_itself_is_tried_again_and_other_failures_are_not(self):
        (self.fake / "lock-failures").write_text("2")
        result, _ = self.run_script("install", "a")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(self.calls()), 3, self.calls())

        (self.fake / "calls").unlink()
        (self.fake / "status").write_text("100")
        result, _ = self.run_script("install", "a")
        self.assertEqual(result.returncode, 100)
        self.assertEqual(len(self.calls()), 1, self.calls())

    def test_through_sudo_the_frontend_survives_the_reset_environment(self):
        result, _ = self.run_script("install", "a", as_user=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(len(self.calls()), 1, self.calls())
        self.assertTrue(self.calls()[0].startswith("noninteractive|"), self.calls())

    def test_without_sudo_rights_it_says_what_to_run_as_root(self):
        (self.fake / "refuse").touch()
        result, _ = self.run_script("--update", "install", "--no-install-recommends", "a", "./b c.deb", as_user=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Installing packages needs root, and sudo does not let", result.stderr)
        self.assertIn("As root, run:\n  apt-get update && apt-get install --no-install-recommends a ./b\\ c.deb",
                      result.stderr)
        self.assertNotIn("a password is required", result.stderr)
        self.assertEqual(self.calls(), [])


if __name__ == "__main__":
    unittest.main()
