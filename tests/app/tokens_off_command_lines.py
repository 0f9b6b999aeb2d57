"""The scripts hand device tokens to other programs through the environment, a pipe or standard
input, never as arguments: anything on a command line can be read by every user's `ps` for as long
as that process runs. This checks that no script passes a variable named like a token as an
argument of env(1) or of another program, in every shell script.

Usage: tokens_off_command_lines.py SCRIPTS_DIR
"""
import os
import re
import sys

# `env [-u NAME]... NAME=VALUE ... program`: the assignments are arguments of env itself.
ENV_ASSIGNMENT = re.compile(r"\benv\b[^\n|;&]*\b\w*TOKEN\w*=", re.IGNORECASE)
# `program --token VALUE` or `--token=VALUE`.
TOKEN_OPTION = re.compile(r"\s--\w*token\w*[ =]", re.IGNORECASE)


def logical_lines(text):
    """Lines of a shell script with backslash continuations joined."""
    return re.sub(r"\\\n\s*", " ", text).splitlines()


def is_shell_script(text):
    first = text.split("\n", 1)[0]
    return first.startswith("#!") and re.search(r"\b(ba|da|z)?sh\b", first) is not None


def offences(path):
    with open(path, encoding="utf-8", errors="replace") as script:
        text = script.read()
    if is_shell_script(text):
        for number, line in enumerate(logical_lines(text), 1):
            code = "" if line.lstrip().startswith("#") else line
            if ENV_ASSIGNMENT.search(code) or TOKEN_OPTION.search(code):
                yield f"{path}: line {number}: {line.strip()}"


def main():
    scripts = sys.argv[1]
    found = [offence for name in sorted(os.listdir(scripts))
             for offence in offences(os.path.join(scripts, name))
             if os.path.isfile(os.path.join(scripts, name))]
    for offence in found:
        print("a token on a command line:", offence)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
