"""What the Debian package carries besides the app, checked without building the package: the
build installs the manual page and the Debian changelog compressed as `gzip -9n` does; the manual
page renders without a warning, has a proper whatis line, lists the options `slatebox --help`
prints and no other, and names every place README says data lives; the changelog parses,
carries PROJECT_VERSION and a date whose weekday is right; every lintian override says why it is
right.

Usage: debian_package_files.py CMAKE BUILD_DIR SOURCE_DIR APP_BINARY VERSION SCRATCH_DIR
"""
import email.utils
import gzip
import os
import re
import shutil
import subprocess
import sys

GZIP_MAGIC = b"\x1f\x8b"
GZIP_FLAG_NAME = 0x08
GZIP_BEST_COMPRESSION = 2
LINE_WIDTH = 80

failures = []


def fail(message):
    failures.append(message)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=60, check=False,
                          **kwargs)


def check_gzip_9n(path):
    """Best compression, and no file name or time stamp that would make builds differ."""
    with open(path, "rb") as file:
        header = file.read(10)
    if header[:2] != GZIP_MAGIC:
        fail(f"{path}: not gzip")
        return
    if header[3] & GZIP_FLAG_NAME:
        fail(f"{path}: the gzip header keeps a file name (gzip without -n)")
    if int.from_bytes(header[4:8], "little") != 0:
        fail(f"{path}: the gzip header keeps a time stamp (gzip without -n)")
    if header[8] != GZIP_BEST_COMPRESSION:
        fail(f"{path}: not compressed with gzip -9")


def check_installed_copy(compressed, source):
    if not os.path.isfile(compressed):
        fail(f"not installed: {compressed}")
        return False
    check_gzip_9n(compressed)
    with gzip.open(compressed, "rb") as file, open(source, "rb") as original:
        if file.read() != original.read():
            fail(f"{compressed} is not {source} as it stands")
    return True


def render_manual(page, width):
    # As lintian runs it: a UTF-8 locale and warnings on.
    environment = {"PATH": os.environ["PATH"], "LC_ALL": "C.UTF-8", "MANROFFSEQ": "",
                   "MANWIDTH": str(width)}
    result = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page],
                 env=environment)
    if result.returncode != 0 or result.stderr.strip():
        fail(f"MANWIDTH={width} man --warnings -l {page}: exit {result.returncode}\n"
             f"{result.stderr}")
    # Without hyphenation or wrapping, for finding words in it.
    plain = run(["man", "-l", page], env={**environment, "MANWIDTH": "1000"})
    return re.sub(".\b", "", plain.stdout)


def help_options(app_binary, scratch):
    home = os.path.join(scratch, "home")
    environment = {"PATH": os.environ["PATH"], "LANG": "C.UTF-8", "HOME": home,
                   "XDG_RUNTIME_DIR": scratch}
    result = run([app_binary, "--help"], env=environment)
    if result.returncode != 0:
        fail(f"slatebox --help: exit {result.returncode}\n{result.stderr}")
    # Option lines read "  -v, --version  Displays version information."
    options = []
    for line in result.stdout.splitlines():
        match = re.match(r"\s+(-\S.*?)(?:\s{2,}|$)", line)
        if match:
            options += [name.split(" <")[0] for name in match.group(1).split(", ")]
    return options


def check_manual(source_dir, installed, app_binary, scratch):
    source = os.path.join(source_dir, "docs", "slatebox.1")
    if not check_installed_copy(installed, source):
        installed = source
    rendered = render_manual(installed, LINE_WIDTH)
    render_manual(installed, 120)

    whatis = run(["lexgrog", installed])
    if whatis.returncode != 0 or " - " not in whatis.stdout:
        fail(f"lexgrog finds no whatis line in {installed}: {whatis.stdout}{whatis.stderr}")

    options = help_options(app_binary, scratch)
    if "--profile" not in options:
        fail(f"slatebox --help lists no --profile among {options}")
    for option in options:
        if not re.search(rf"(^|[\s,\[]){re.escape(option)}($|[\s,=\]])", rendered, re.M):
            fail(f"the manual page does not name {option}, which --help lists")
    # And the other way round: an option the page lists is one the program knows.
    section = re.search(r"^OPTIONS\n(.*?)^\S", rendered, re.M | re.S)
    tags = re.findall(r"^ {7}(-.*)$", section.group(1) if section else "", re.M)
    for tag in tags:
        for option in re.findall(r"(?:^|, )(--?[^\s,=]+)", tag):
            if option not in options:
                fail(f"the manual page lists {option}, which --help does not")
    if not tags:
        fail("the manual page has no OPTIONS section listing options")
    if "slatebox:" not in rendered:
        fail("the manual page does not describe the slatebox: link argument")

    with open(os.path.join(source_dir, "README.md"), encoding="utf-8") as file:
        readme = file.read()
    table = readme.split("## Where things live", 1)[1].split("\n\n", 2)[1]
    places = re.findall(r"`([^`]+)`", table)
    if len(places) < 5:
        fail(f"README's table of where things live is not where it was: {places}")
    for place in places:
        if place not in rendered:
            fail(f"the manual page does not say where {place} is, as README does")


def check_changelog(installed, source, version):
    if not check_installed_copy(installed, source):
        return
    result = run(["dpkg-parsechangelog", "-l", source])
    if result.returncode != 0 or result.stderr.strip():
        fail(f"dpkg-parsechangelog -l {source}: exit {result.returncode}\n{result.stderr}")
        return
    fields = dict(re.findall(r"^(\w+): (.*)$", result.stdout, re.M))
    if not re.fullmatch(re.escape(version) + r"-[0-9A-Za-z.+~]+", fields.get("Version", "")):
        fail(f"the latest changelog entry is {fields.get('Version')}, not {version}-<revision>")
    declared_weekday, _ = fields["Date"].split(",", 1)
    date = email.utils.parsedate_to_datetime(fields["Date"])
    if date.strftime("%a") != declared_weekday:
        fail(f"{fields['Date']}: {date.date()} was a {date.strftime('%A')}")
    # The lines of changes, as dpkg and apt show them (the trailer line is longer by design).
    with open(source, encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            if line.startswith("  ") and len(line.rstrip("\n")) >= LINE_WIDTH:
                fail(f"{source}:{number}: {LINE_WIDTH} characters or more")


def check_lintian_overrides(path):
    if not os.path.isfile(path):
        fail(f"not installed: {path}")
        return
    with open(path, encoding="utf-8") as file:
        lines = file.read().splitlines()
    previous = ""
    for line in lines:
        if line.strip() and not line.startswith("#") and not previous.startswith("#"):
            fail(f"{path}: the override \"{line}\" has no comment saying why it is right")
        previous = line


def main():
    cmake, build_dir, source_dir, app_binary, version, scratch = sys.argv[1:7]
    shutil.rmtree(scratch, ignore_errors=True)
    prefix = os.path.join(scratch, "prefix")
    installed = run([cmake, "--install", build_dir, "--prefix", prefix, "--component", "app"])
    if installed.returncode != 0:
        sys.exit(f"cmake --install failed:\n{installed.stdout}{installed.stderr}")

    check_manual(source_dir, os.path.join(prefix, "share", "man", "man1", "slatebox.1.gz"),
                 app_binary, scratch)
    check_changelog(os.path.join(prefix, "share", "doc", "slatebox", "changelog.Debian.gz"),
                    os.path.join(source_dir, "cmake", "debian", "changelog"), version)
    check_lintian_overrides(os.path.join(prefix, "share", "lintian", "overrides", "slatebox"))

    if failures:
        sys.exit("\n".join(failures))
    shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
