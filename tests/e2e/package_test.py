"""The Debian package from outside: built from the source tree as Debian's packaging helpers build it (CMake's
default generator, Debian's build flags) and packed with cpack, its desktop entry and AppStream metadata validated,
linted, installed on this machine, looked at as a desktop and a user would, run, and removed again."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from harness import BUILD, SOURCE, Failure, Session, Skip, check, run, wait_for
from harness.confinement import check_confined
from harness.png import png_facts

PACKAGE = "tidewick"
DESKTOP_ID = "app.tidewick.Tidewick.desktop"
ICON = "app.tidewick.Tidewick"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
LANGUAGES = ("de", "fr")  # po/LINGUAS
INSTALLED = Path("/usr/bin/tidewick")
INFO_JSON = Path("/usr/share/tidewick/info.json")
MANUAL = Path("/usr/share/man/man1/tidewick.1.gz")
# The launcher's actions that docks and menus offer: (id, name, switch).
ACTIONS = [("toggle", "Show or Hide Tidewick", "--toggle"), ("refresh", "Refresh Tasks", "--refresh")]
SUDO = [] if os.geteuid() == 0 else ["sudo", "-n"]
APT = SUDO + ["env", "DEBIAN_FRONTEND=noninteractive", "apt-get", "-o", "DPkg::Lock::Timeout=600", "-y", "-q"]
WORK = Path(tempfile.mkdtemp(prefix="tidewick-package-"))


def command(*argv, env=None, ok=True, timeout=300, cwd=None):
    result = subprocess.run(list(argv), env=env, capture_output=True, text=True, timeout=timeout,
                            stdin=subprocess.DEVNULL, cwd=cwd)
    if ok and result.returncode != 0:
        raise Failure(f"{' '.join(argv)} failed ({result.returncode}): {(result.stdout + result.stderr)[-3000:]}")
    return result


def cache_entry(name):
    """A variable of the build tree under test's CMake cache ("" where it has none)."""
    match = re.search(rf"^{name}:[A-Z]+=(.*)$", (BUILD / "CMakeCache.txt").read_text(), re.MULTILINE)
    return match.group(1) if match else ""


def project_version():
    return cache_entry("CMAKE_PROJECT_VERSION")


def bare_environment(**extra):
    """A user with no display, no session bus and no settings of their own: only what the system says counts."""
    home = Path(tempfile.mkdtemp(prefix="home-", dir=WORK))
    return {"PATH": "/usr/bin:/bin", "HOME": str(home), "LANG": "C.UTF-8", **extra}


def installed_version():
    """The version of the package installed on this machine, or None."""
    result = command("dpkg-query", "-W", "-f=${Status} ${Version}", PACKAGE, ok=False)
    status, _, version = result.stdout.rpartition(" ")
    return version if result.returncode == 0 and status.endswith(" installed") else None


def installed():
    return installed_version() is not None


def remove_package():
    command(*APT, "remove", PACKAGE)


def desktop_entry(path, wanted="Desktop Entry"):
    """A group of the entry, [Desktop Entry] unless told, as a dict."""
    entry, group = {}, None
    for line in Path(path).read_text().splitlines():
        if line.startswith("["):
            group = line
        elif group == f"[{wanted}]" and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            entry[key] = value
    return entry


def scheme_handler(env):
    return command("xdg-mime", "query", "default", "x-scheme-handler/tidewick", env=env).stdout.strip()


def debian_build_flags():
    """Debian's build flags as its packaging helpers hand them to CMake (CMake reads no CPPFLAGS, so they join the
    compiler's flags). Asked from the source tree's top, as a package build runs, so that the build paths they map
    away are the source tree's."""
    flags = {name: command("dpkg-buildflags", "--get", name, cwd=SOURCE).stdout.strip()
             for name in ("CPPFLAGS", "CXXFLAGS", "LDFLAGS")}
    return [f"-DCMAKE_CXX_FLAGS={flags['CXXFLAGS']} {flags['CPPFLAGS']}", f"-DCMAKE_EXE_LINKER_FLAGS={flags['LDFLAGS']}"]


def built_package():
    """The package as Debian's packaging helpers make one: the source tree configured with CMake's default
    generator (Unix Makefiles) and Debian's build flags, in a tree of its own made anew, built, and packed by cpack;
    made once for both scenarios. It carries the service address the build tree under test was configured with."""
    out = WORK / "out"
    debs = sorted(out.glob(f"{PACKAGE}_*.deb"))
    if not debs:
        tree = WORK / "build"
        command("cmake", "-S", str(SOURCE), "-B", str(tree), "-G", "Unix Makefiles", "-DCMAKE_BUILD_TYPE=None",
                "-DCMAKE_INSTALL_PREFIX=/usr", "-DTIDEWICK_BUILD_TESTS=OFF", "-DTIDEWICK_BUILD_BENCH=OFF",
                f"-DTIDEWICK_URL={cache_entry('TIDEWICK_URL')}", *debian_build_flags())
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count())
        command("cmake", "--build", str(tree), "--parallel", jobs, timeout=1500)
        command("cpack", "-G", "DEB", "-B", str(out), "--config", str(tree / "CPackConfig.cmake"), timeout=600)
        debs = sorted(out.glob(f"{PACKAGE}_*.deb"))
    check(len(debs) == 1, f"cpack made {debs}")
    return debs[0]


# Scenarios


def package_is_valid_and_lint_free():
    deb = built_package()
    version = project_version()

    fields = dict(line.split(": ", 1) for line in command("dpkg-deb", "-f", str(deb), "Package", "Version",
                                                            "Depends", "Recommends", "Suggests").stdout.splitlines())
    check(fields["Version"] == version, f"package version {fields['Version']}, project {version}")
    depends = [d.strip().split(" ")[0] for d in fields["Depends"].split(",")]
    # The loaded modules by name (no library links them: TLS, and the SVG loader the menus' check marks need); the
    # libraries by the binary's own needs.
    for needed in ("glib-networking", "librsvg2-common", "libwebkit2gtk-4.1-0", "libgtk-3-0", "libsoup-3.0-0",
                   "libayatana-appindicator3-1", "libkeybinder-3.0-0"):
        check(needed in depends, f"{needed} is not in Depends: {fields['Depends']}")
    # Spell checking needs a dictionary: English's is recommended, others suggested; emoji need a font.
    recommends = [r.strip() for r in fields.get("Recommends", "").split(",")]
    check(recommends == ["hunspell-en-us", "fonts-noto-color-emoji"], f"Recommends: {fields.get('Recommends')}")
    check("hunspell-dictionary" in fields.get("Suggests", ""), f"Suggests: {fields.get('Suggests')}")

    listing = command("dpkg-deb", "--contents", str(deb)).stdout.splitlines()
    paths = [line.split()[5].removeprefix(".") for line in listing]
    check(all(p.startswith("/usr/") and not p.startswith("/usr/local") for p in paths), f"outside /usr: {paths}")

    root = WORK / "contents"
    command("dpkg-deb", "-x", str(deb), str(root))
    desktop = root / "usr/share/applications" / DESKTOP_ID
    # Not even a hint: one main category, so menus list the program once.
    result = command("desktop-file-validate", str(desktop), ok=False)
    check(result.returncode == 0 and not result.stdout.strip(), f"desktop-file-validate: {result.stdout}")
    entry = desktop_entry(desktop)
    exec_argv = entry["Exec"].split()
    check(exec_argv == [f'"{INSTALLED}"', "%u"], f"Exec={entry['Exec']}")
    check("x-scheme-handler/tidewick" in entry["MimeType"].split(";"), f"MimeType={entry['MimeType']}")
    check(entry["Icon"] == ICON, f"Icon={entry['Icon']}")
    check(entry["Actions"] == "".join(f"{action};" for action, _, _ in ACTIONS), f"Actions={entry['Actions']}")
    for action, name, switch in ACTIONS:
        group = desktop_entry(desktop, f"Desktop Action {action}")
        check(group.get("Name") == name, f"action {action}: Name={group.get('Name')}")
        check(group.get("Exec") == f'"{INSTALLED}" {switch}', f"action {action}: Exec={group.get('Exec')}")

    metainfo = root / "usr/share/metainfo" / f"{ICON}.metainfo.xml"
    result = command("appstreamcli", "validate", "--no-net", str(metainfo), ok=False)
    check(result.returncode == 0, f"appstreamcli validate: {result.stdout}{result.stderr}")
    component = ElementTree.parse(metainfo).getroot()
    check(component.findtext("id") == ICON, "AppStream id")
    check(component.findtext("launchable[@type='desktop-id']") == DESKTOP_ID, "AppStream launchable")
    check(component.findtext("provides/mediatype") == "x-scheme-handler/tidewick", "AppStream URL handler")
    check((component.findtext("summary") or "").strip(), "AppStream summary")
    check(component.find("description/p") is not None, "AppStream description")
    check(re.match(r"https://", component.findtext("screenshots/screenshot/image") or ""), "AppStream screenshot")
    # Releases are written by hand; the newest must be the version the build says.
    check(component.find("releases/release").get("version") == version, "the newest AppStream release is not "
                                                                       f"{version}")

    icons = root / "usr/share/icons/hicolor"
    check((icons / "scalable/apps" / f"{ICON}.svg").is_file(), "no scalable icon")
    for size in ICON_SIZES:
        width, height, colours = png_facts(icons / f"{size}x{size}/apps" / f"{ICON}.png")
        check((width, height) == (size, size), f"the {size} px icon is {width}x{height}")
        check(colours > 1, f"the {size} px icon is blank")

    check((root / "usr/share/tidewick/info.json").read_bytes() == (BUILD / "share/tidewick/info.json").read_bytes(),
          "the packaged info.json is not the build's")

    manual = root / MANUAL.relative_to("/")
    check(manual.read_bytes()[:2] == b"\x1f\x8b", f"{MANUAL} is not compressed")

    result = command("lintian", "--fail-on", "error,warning", str(deb), ok=False, timeout=600)
    print("lintian: " + (result.stdout.strip().replace("\n", "\nlintian: ") or "clean"), flush=True)
    check(result.returncode == 0 and not re.search(r"^[EW]: ", result.stdout, re.MULTILINE),
          "lintian reports errors or warnings")


def installed_package_serves_the_desktop_and_leaves_nothing():
    # The machine's own package is the user's, whoever installed it: installing over it and removing it would take
    # it away from them.
    if version := installed_version():
        raise Skip(f"{PACKAGE} {version} is installed on this machine and is left alone; without it installed "
                   "(apt-get remove tidewick) this scenario installs the package, checks it and removes it again")
    deb = built_package()
    # apt takes a local package by a path with a slash in it.
    result = subprocess.run(APT + ["install", f"./{deb.name}"], cwd=deb.parent, capture_output=True, text=True,
                            stdin=subprocess.DEVNULL, timeout=900)
    check(result.returncode == 0, f"apt-get install failed: {(result.stdout + result.stderr)[-3000:]}")
    try:
        check(installed(), "the package is not installed")
        files = command("dpkg-query", "-L", PACKAGE).stdout.splitlines()

        # The launcher, the link handler and the icons, as the desktop sees them after the package's triggers.
        env = bare_environment()
        check(scheme_handler(env) == DESKTOP_ID, f"tidewick: links go to {scheme_handler(env)!r}")
        cache = Path("/usr/share/applications/mimeinfo.cache").read_text()
        check(f"x-scheme-handler/tidewick={DESKTOP_ID};" in cache, "the desktop's cache does not list the handler")
        expected = [INSTALLED, INFO_JSON, Path("/usr/share/applications") / DESKTOP_ID,
                    Path("/usr/share/metainfo") / f"{ICON}.metainfo.xml",
                    Path("/usr/share/icons/hicolor/scalable/apps") / f"{ICON}.svg",
                    Path("/usr/share/doc/tidewick/copyright"), Path("/usr/share/doc/tidewick/changelog.gz"), MANUAL]
        expected += [Path(f"/usr/share/icons/hicolor/{s}x{s}/apps/{ICON}.png") for s in ICON_SIZES]
        expected += [Path(f"/usr/share/locale/{language}/LC_MESSAGES/tidewick.mo") for language in LANGUAGES]
        for path in expected:
            check(str(path) in files and path.is_file(), f"{path} is not installed")
        check(os.access(INSTALLED, os.X_OK), f"{INSTALLED} is not executable")

        # --version and --help answer without a display or a bus.
        version = command(str(INSTALLED), "--version", env=bare_environment())
        check(version.stdout == f"tidewick {project_version()}\n" and not version.stderr,
              f"--version: {version.stdout!r} {version.stderr!r}")
        usage = command(str(INSTALLED), "--help", env=bare_environment())
        check(not usage.stderr, f"--help wrote errors: {usage.stderr!r}")
        for text in ("--snapshot <path>", "--toggle", "--refresh", "--help", "--version", "tidewick://join/<code>",
                     f"\n    {INFO_JSON}\n"):
            check(text in usage.stdout, f"--help does not mention {text!r}:\n{usage.stdout}")
        # The installed program finds its catalogues (C.UTF-8, unlike C, lets LANGUAGE choose the messages).
        german = command(str(INSTALLED), "--help", env=bare_environment(LANGUAGE="de")).stdout
        check(german.startswith("Aufruf: tidewick"), f"--help with LANGUAGE=de:\n{german}")
        # `man tidewick` finds the page and it describes every option --help lists, the link form and the file.
        options = re.findall(r"^  (--[a-z]+)", usage.stdout, re.MULTILINE)
        check(len(options) >= 5, f"options read from --help: {options}")
        page = command("man", "tidewick", env=bare_environment(MANWIDTH="80")).stdout
        for option in options:
            check(re.search(r"^ {7}" + re.escape(option) + r"\b", page, re.MULTILINE),
                  f"the manual page has no entry for {option}:\n{page}")
        for text in ("tidewick://join/", str(INFO_JSON)):
            check(text in page, f"the manual page does not mention {text}:\n{page}")

        # The installed program, copied into a prefix whose info.json names the demo service: it reads the
        # document beside its own bin/, ignores a switch it does not know, and takes its snapshot.
        with Session(program=INSTALLED, snapshot="shot.png", extra_args=["--no-such-switch"]) as session:
            shot = session.root / "shot.png"
            wait_for("the snapshot", shot.exists, timeout=60)
            time.sleep(0.5)  # written in one go, but let it finish
            _, _, colours = png_facts(shot)
            check(colours > 1, "the snapshot is blank")
            check(session.requests("GET", "/ "), "the program did not load the demo service's page")
            # The packaged program's web content runs in the sandbox, with what the package's dependencies bring.
            check_confined(session)

            # --help and --version leave the running program alone: its hidden window stays hidden...
            window = session.main_window()
            session.hide_with_ctrl_w(window)
            for switch in ("--help", "--version"):
                result = command(str(INSTALLED), switch, env=session.env)
                check(result.stdout and not result.stderr, f"{switch} under a session: {result.stderr!r}")
            time.sleep(2)
            check(window not in session.visible_windows(), "--help or --version showed the running program")
            # ...while a plain start of the installed program does reach it.
            check(command(str(INSTALLED), env=session.env).returncode == 0, "a second start failed")
            wait_for("a second start to show the window", lambda: window in session.visible_windows())
    finally:
        remove_package()

    check(not installed(), "the package is still installed")
    left = []
    for name in files:
        path = Path(name)
        if path.is_dir():
            # Shared folders (/usr/share/icons/...) stay while other packages own them.
            if command("dpkg-query", "-S", name, ok=False).returncode != 0:
                left.append(name)
        elif path.exists() or path.is_symlink():
            left.append(name)
    check(not left, f"left behind: {left}")
    check(not Path("/usr/share/tidewick").exists(), "/usr/share/tidewick is left")
    check(scheme_handler(bare_environment()) == "", "tidewick: links still have a handler")


def no_root():
    if SUDO and subprocess.run(["sudo", "-n", "true"], capture_output=True).returncode != 0:
        return "installing the package needs root or sudo without a password"
    return None


if __name__ == "__main__":
    try:
        run([package_is_valid_and_lint_free, installed_package_serves_the_desktop_and_leaves_nothing], skip=no_root)
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
