#!/usr/bin/env python3
"""Kills CrashWorker with SIGKILL at random moments and checks what survives.

One scratch folder holds a reference service of its own (loopback only), a throwaway HOME with
the clone and the chats file. Each run starts the worker on the same clone, kills it after a
random, seeded delay, then checks:

  * `git fsck --full --strict` passes on the clone and on the service's repository;
  * every edit the worker announced as saved, autosaved or written by an agent turn is in its
    file, every saved one in its commit, and that commit is on the service's main branch;
  * the chats file parses and holds every announced chat message (the old or a newer state,
    never a truncated one);
  * no stray file (a temporary file of an interrupted write) is left in the clone or the chats
    folder;
  * a fresh worker reopens the clone and saves again.

Quick run (registered with ctest as crash_kill_runs):
    kill_runs.py --worker build/tests/crash/CrashWorker \
        --server build/server/slatebox-server --runs 20 --seed 20261213
Long run:
    kill_runs.py --worker ... --server ... --runs 200 --seed <any> --report figures.json
Saves only, killed early (aims at git's lock files):
    kill_runs.py --worker ... --server ... --runs 150 --mix 100,0,0 --max-delay 0.4
Typing (registered with ctest as crash_kill_runs_typing with 20 runs):
    kill_runs.py --worker ... --server ... --mix typing --runs 200
  The worker mostly types into a few files (saving now and then in every other run, never in
  the others), announcing each keystroke with its time. After each kill the project is opened
  again as a window opens it, recovery journal included, and every keystroke made more than
  TYPING_BUDGET_MS before the kill must be back as an unsaved edit, the texts exactly a state
  the typing went through. The figure is printed as
    lost typing: max=<ms> over <N> kills
  where <ms> is, over all kills, the longest time between the kill and the oldest keystroke
  that did not come back (0 when all did).
"""

import argparse
import json
import os
import random
import re
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

ORG = "crash"
SLUG = "harbour"
SEQS_PER_RUN = 100000
DEFAULT_MIX = "30,25,25"
FEW_SAVES_MIX = "3,32,35"
EDIT_LINE = re.compile(r"^edit (\d+)$")
# Every other run saves now and then; the runs between only type.
TYPING_MIXES = ("3,3,2,90", "0,0,0,100")
TYPING_BUDGET_MS = 1000
# A kill lands up to this long after the worker is ready in the typing mix: long enough for
# keystrokes older than the budget.
TYPING_MAX_DELAY = 3.0


class Worker:
    """One CrashWorker process whose stdout lines are collected as they come."""

    def __init__(self, argv, env):
        self.lines = []
        self.ready = threading.Event()
        self.process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.errors = []
        self.error_reader = threading.Thread(target=self._read_errors, daemon=True)
        self.error_reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))
            if line.startswith("ready"):
                self.ready.set()
        self.ready.set()

    def _read_errors(self):
        for line in self.process.stderr:
            self.errors.append(line.rstrip("\n"))

    def kill(self):
        self.killed_at_ms = time.time() * 1000
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGKILL)
        return self.finish()

    def finish(self, timeout=None):
        code = self.process.wait(timeout=timeout)
        self.reader.join()
        self.error_reader.join()
        return code


class Service:
    """The reference service on a free loopback port."""

    def __init__(self, binary, data, token):
        env = dict(os.environ, SLATEBOX_SERVER_USERS=f"{ORG}={token}")
        self.process = subprocess.Popen([binary, "--data", data, "--port", "0"], env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True)
        port = self.process.stdout.readline().strip()
        if not port.isdigit():
            self.stop()
            raise SystemExit("the reference service did not start")
        self.url = f"http://127.0.0.1:{port}"

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def git(*args, cwd=None):
    env = dict(os.environ, GIT_CONFIG_NOSYSTEM="1", GIT_TERMINAL_PROMPT="0")
    result = subprocess.run(["git", *args], cwd=cwd, env=env, capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def scratch_environment(home):
    env = dict(os.environ)
    env.update(HOME=home, XDG_DATA_HOME=f"{home}/.local/share",
               XDG_CONFIG_HOME=f"{home}/.config", XDG_CACHE_HOME=f"{home}/.cache",
               XDG_RUNTIME_DIR=f"{home}/run", QT_QPA_PLATFORM="offscreen",
               SLATEBOX_TESTING="1")
    os.makedirs(f"{home}/run", mode=0o700, exist_ok=True)
    return env


class Ledger:
    """What the workers announced, and the figures of the whole session."""

    def __init__(self):
        self.durable = {}  # path -> set of edit numbers that reached the clone
        self.saved = []  # (seq, path, commit)
        self.chats = set()  # chat numbers announced as written
        self.last_chats_sha = None
        self.kills = {}  # operation kind (or "open", "between") -> count
        self.lost = []
        self.fsck_failures = []
        self.faults = []
        self.stale_locks = []
        # Runs whose service repository fsck saw mid-push, and whole once the push ended.
        self.fsck_mid_push = []
        self.stray_files = []
        self.chats_states = {"old": 0, "new": 0, "none": 0}
        self.reopen_failures = []
        self.announcements = 0
        self.lost_typing = []  # per kill of the typing mix, in ms
        self.kept_aside = set()  # entries that did not fit their file on a reopen

    def take(self, lines):
        for line in lines:
            words = line.split(" ")
            kind = words[0]
            if kind in ("saved", "autosaved", "agent"):
                self.announcements += 1
                seq, path = int(words[1]), words[2]
                self.durable.setdefault(path, set()).add(seq)
                if kind == "saved":
                    self.saved.append((seq, path, words[3]))
            elif kind == "chats":
                self.announcements += 1
                self.chats.add(int(words[1]))
                self.last_chats_sha = words[2]
            elif kind == "fault":
                self.faults.append(line)

    @staticmethod
    def interrupted(lines):
        """The operation a kill interrupted: the last begun one that did not announce."""
        if not any(line == "ready" for line in lines):
            return "open"
        last = lines[-1]
        if last.startswith("begin "):
            return last.split(" ")[1]
        if last.startswith("typed "):
            return "typing"
        return "between"


def edits_in(path):
    try:
        with open(path, encoding="utf-8") as file:
            text = file.read()
    except FileNotFoundError:
        return None, []
    seqs, garbage = set(), []
    for line in text.splitlines():
        match = EDIT_LINE.match(line)
        if match:
            seqs.add(int(match.group(1)))
        elif line.strip():
            garbage.append(line)
    return seqs, garbage


def check_files(ledger, clone, run):
    for path, announced in ledger.durable.items():
        present, garbage = edits_in(os.path.join(clone, path))
        if present is None:
            ledger.lost.append(f"run {run}: {path} is missing")
            continue
        for seq in sorted(announced - present):
            ledger.lost.append(f"run {run}: edit {seq} of {path} not on disk")
        if garbage:
            ledger.faults.append(f"run {run}: {path} holds foreign lines {garbage[:2]}")


def check_saves(ledger, clone, remote, saves, run):
    for seq, path, commit in saves:
        code, text = git("show", f"{commit}:{path}", cwd=clone)
        if code != 0 or f"edit {seq}" not in text.splitlines():
            ledger.lost.append(f"run {run}: saved edit {seq} not in commit {commit}:{path}")
        code, _ = git("--git-dir", remote, "merge-base", "--is-ancestor", commit, "main")
        if code != 0:
            ledger.lost.append(f"run {run}: saved commit {commit} is not on the service's main")


def git_working_in(folder):
    """Whether a process (the service's receive-pack) has its working folder inside `folder`."""
    folder = os.path.realpath(folder)
    for pid in os.listdir("/proc"):
        try:
            cwd = os.readlink(f"/proc/{pid}/cwd") if pid.isdigit() else ""
        except OSError:
            continue
        if cwd == folder or cwd.startswith(folder + "/"):
            return True
    return False


def wait_for_service_push(remote, timeout=30):
    """A push whose whole body reached the service before the kill goes on there: receive-pack
    moves the new objects out of quarantine one by one, and fsck run meanwhile sees a commit
    without its tree. Waits for it to end."""
    deadline = time.monotonic() + timeout
    while git_working_in(remote) and time.monotonic() < deadline:
        time.sleep(0.05)


def fsck(args):
    code, text = git(*args, "fsck", "--full", "--strict", "--no-dangling")
    return "" if code == 0 and "error" not in text.lower() else text.strip()[:400]


def check_fsck(ledger, clone, remote, run):
    problem = fsck(["-C", clone])
    if problem:
        ledger.fsck_failures.append(f"run {run}: clone: {problem}")
    # The push may reach the service's receive-pack only after this looked: a fault of the
    # service's repository stays, one seen in the middle of a push does not.
    for attempt in range(3):
        wait_for_service_push(remote)
        problem = fsck(["--git-dir", remote])
        if not problem:
            if attempt > 0:
                ledger.fsck_mid_push.append(f"run {run}")
            return
        time.sleep(1)
    ledger.fsck_failures.append(f"run {run}: service: {problem}")


def check_locks(ledger, clone, run):
    for folder, _, names in os.walk(os.path.join(clone, ".git")):
        for name in names:
            if name.endswith(".lock"):
                ledger.stale_locks.append(f"run {run}: {os.path.join(folder, name)}")


def is_worker_file(path):
    return re.fullmatch(r"bible/(crash-(new-)?|typed-)\d+\.md", path) is not None


def check_stray(ledger, clone, template, run):
    """Files neither the project's template nor the worker made: untracked, or already committed
    by a save (which stages everything in the working tree)."""
    code, text = git("status", "--porcelain", "--untracked-files=all", cwd=clone)
    for line in text.splitlines():
        if not is_worker_file(line[3:]):
            ledger.stray_files.append(f"run {run}: clone {line}")
    code, text = git("ls-files", cwd=clone)
    for path in text.splitlines():
        if path not in template and not is_worker_file(path):
            ledger.stray_files.append(f"run {run}: committed {path}")


def check_leftovers_after_reopen(ledger, chats_folder, clone, run):
    """A kill in the instant before a rename leaves the temporary file: beside the chats file, or
    staged in the clone's .git folder. Opening the project removes both; nothing else may be in
    the chats folder."""
    if os.path.isdir(chats_folder):
        for name in os.listdir(chats_folder):
            if name not in (f"{SLUG}.json", f"{SLUG}.json.unreadable"):
                ledger.stray_files.append(f"run {run}: chats folder {name}")
    for name in os.listdir(os.path.join(clone, ".git")):
        if name.startswith(".atomic-write-"):
            ledger.stray_files.append(f"run {run}: .git/{name}")


def typed_texts(lines):
    """The "text" and "dirty" lines of a worker: path -> text, and the dirty paths."""
    texts, dirty = {}, set()
    for line in lines:
        words = line.split(" ")
        if words[0] == "text":
            texts[words[1]] = urllib.parse.unquote(words[2][1:])
        elif words[0] == "dirty":
            dirty.add(words[1])
    return texts, dirty


def typing_states(lines):
    """Per typed path, the texts the typing went through (the opened one first) and the times of
    the keystrokes that led to each next one."""
    texts, _ = typed_texts(lines)
    states = {path: [text] for path, text in texts.items()}
    times = {path: [] for path in texts}
    for line in lines:
        words = line.split(" ")
        if words[0] != "typed":
            continue
        stamp, path, position, removed = int(words[1]), words[2], int(words[3]), int(words[4])
        inserted = urllib.parse.unquote(words[5][1:])
        text = states.setdefault(path, [""])[-1]
        states[path].append(text[:position] + inserted + text[position + removed:])
        times.setdefault(path, []).append(stamp)
    return states, times


def check_typing(ledger, worker, reopen_lines, clone_at_kill, run):
    """Every keystroke older than the budget is back as an unsaved edit, and each typed text is
    exactly one the typing went through. Returns the typing this kill lost, in ms."""
    states, times = typing_states(worker.lines)
    reopened, dirty = typed_texts(reopen_lines)
    lost = 0
    for path in sorted(set(states) | set(reopened)):
        # A worker killed before it announced its texts typed nothing: the clone holds them.
        went_through = states.get(path) or [clone_at_kill.get(path, "")]
        text = reopened.get(path, "")
        matches = [i for i, state in enumerate(went_through) if state == text]
        if not matches:
            ledger.faults.append(f"run {run}: {path} came back with a text never typed")
            continue
        kept = max(matches)
        stamps = times.get(path, [])
        if kept < len(stamps):
            lost = max(lost, round(worker.killed_at_ms - stamps[kept]))
        if text != clone_at_kill.get(path, "") and path not in dirty:
            ledger.faults.append(f"run {run}: {path} came back but is not marked unsaved")
    if lost > TYPING_BUDGET_MS:
        ledger.lost.append(f"run {run}: typing of the last {lost} ms before the kill is gone")
    return lost


def clone_texts(clone):
    texts = {}
    folder = os.path.join(clone, "bible")
    for name in os.listdir(folder):
        if re.fullmatch(r"typed-\d+\.md", name):
            with open(os.path.join(folder, name), encoding="utf-8") as file:
                texts[f"bible/{name}"] = file.read()
    return texts


def check_journal_after_reopen(ledger, journal, run):
    """A reopen that saved and ended cleanly leaves no entry behind; kept ones are counted."""
    if not os.path.isdir(journal):
        return
    for name in os.listdir(journal):
        if name == "Kept":
            ledger.kept_aside.update(os.listdir(os.path.join(journal, name)))
        else:
            ledger.stray_files.append(f"run {run}: recovery journal {name}")


def check_chats(ledger, chats_file, run):
    if not ledger.chats:
        return
    try:
        with open(chats_file, "rb") as file:
            data = file.read()
    except FileNotFoundError:
        ledger.chats_states["none"] += 1
        ledger.faults.append(f"run {run}: the chats file is gone")
        return
    import hashlib

    if hashlib.sha256(data).hexdigest() == ledger.last_chats_sha:
        ledger.chats_states["old"] += 1
    else:
        ledger.chats_states["new"] += 1
    try:
        saved = json.loads(data)
        texts = {message.get("text", "") for chat in saved["chats"] for message in chat["messages"]}
    except (ValueError, KeyError, TypeError) as error:
        ledger.faults.append(f"run {run}: the chats file does not parse ({error}), "
                             f"{len(data)} bytes")
        return
    for seq in sorted(ledger.chats):
        if f"chat {seq}" not in texts:
            ledger.lost.append(f"run {run}: chat message {seq} not in the chats file")


def run_worker(argv, env, timeout=120):
    worker = Worker(argv, env)
    try:
        code = worker.finish(timeout=timeout)
    except subprocess.TimeoutExpired:
        code = worker.kill()
    return code, worker.lines, worker.errors


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--worker", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--max-delay", type=float, default=None,
                        help="kills land up to this many seconds after the worker is ready "
                        f"(1.2, or {TYPING_MAX_DELAY} for the typing mix)")
    parser.add_argument("--open-kills", type=float, default=0.15,
                        help="share of runs killed while the worker opens the clone")
    parser.add_argument("--mix", help="percent of saves, autosaves and chats writes in every "
                        "run (S,A,C; agent turns take the rest) instead of the alternating mixes, "
                        "or 'typing' for runs that mostly type")
    parser.add_argument("--report", help="write the figures as JSON here")
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    typing = args.mix == "typing"
    if args.max_delay is None:
        args.max_delay = TYPING_MAX_DELAY if typing else 1.2

    seed = args.seed if args.seed is not None else random.randrange(1 << 32)
    print(f"seed {seed}", flush=True)
    rng = random.Random(seed)
    scratch = tempfile.mkdtemp(prefix="slatebox-crash-")
    home = os.path.join(scratch, "home")
    env = scratch_environment(home)
    token = secrets.token_hex(16)
    env["SLATEBOX_CRASH_TOKEN"] = token
    service = Service(args.server, os.path.join(scratch, "service"), token)
    clone = os.path.join(home, "Slatebox", ORG, SLUG)
    remote = os.path.join(scratch, "service", "git", ORG, f"{SLUG}.git")
    chats_folder = os.path.join(home, ".local", "share", "Slatebox", "Chats", ORG)
    chats_file = os.path.join(chats_folder, f"{SLUG}.json")
    journal = os.path.join(home, ".local", "share", "Slatebox", "Recovery", ORG, SLUG)
    common = ["--api", service.url, "--clone", clone]
    ledger = Ledger()
    started = time.monotonic()
    try:
        code, lines, errors = run_worker([args.worker, "setup", *common], env)
        if code != 0:
            raise SystemExit(f"setup failed: {lines} {errors[-5:]}")
        template = set(git("ls-files", cwd=clone)[1].splitlines())
        for run in range(1, args.runs + 1):
            first = run * SEQS_PER_RUN
            # Saves take far longer than the other operations and so draw most kills; every
            # other run saves rarely, so that kills land in autosaves, chats and agent turns too.
            if typing:
                mix = TYPING_MIXES[run % 2]
            else:
                mix = args.mix or (DEFAULT_MIX if run % 2 else FEW_SAVES_MIX)
            worker = Worker([args.worker, "run", *common, "--seed", str(rng.randrange(1 << 32)),
                             "--first-seq", str(first), "--mix", mix], env)
            if rng.random() < args.open_kills:
                time.sleep(rng.uniform(0.0, 0.3))
            else:
                worker.ready.wait(timeout=60)
                time.sleep(rng.uniform(0.0, args.max_delay))
            code = worker.kill()
            if code != -signal.SIGKILL:
                ledger.faults.append(f"run {run}: the worker ended by itself ({code}): "
                                     f"{worker.lines[-3:]} {worker.errors[-3:]}")
            ledger.take(worker.lines)
            where = Ledger.interrupted(worker.lines)
            ledger.kills[where] = ledger.kills.get(where, 0) + 1
            this_run = [s for s in ledger.saved if s[0] >= first]

            check_fsck(ledger, clone, remote, run)
            check_locks(ledger, clone, run)
            check_stray(ledger, clone, template, run)
            check_files(ledger, clone, run)
            check_saves(ledger, clone, remote, this_run, run)
            check_chats(ledger, chats_file, run)
            clone_at_kill = clone_texts(clone)

            code, lines, errors = run_worker(
                [args.worker, "reopen", *common, "--first-seq", str(first + SEQS_PER_RUN // 2)],
                env)
            ledger.take(lines)
            check_leftovers_after_reopen(ledger, chats_folder, clone, run)
            check_journal_after_reopen(ledger, journal, run)
            if typing:
                ledger.lost_typing.append(check_typing(ledger, worker, lines, clone_at_kill, run))
            if code != 0:
                ledger.reopen_failures.append(f"run {run}: {lines[-1:]} {errors[-3:]}")
            else:
                check_saves(ledger, clone, remote, [s for s in ledger.saved
                                                    if s[0] >= first + SEQS_PER_RUN // 2], run)
            print(f"run {run}: killed during {where}, {len(worker.lines)} lines", flush=True)
    finally:
        service.stop()
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)
        else:
            print(f"kept {scratch}")

    figures = {
        "seed": seed,
        "runs": args.runs,
        "seconds": round(time.monotonic() - started, 1),
        "announcements": ledger.announcements,
        "kills": dict(sorted(ledger.kills.items())),
        "lost_edits": ledger.lost,
        "fsck_failures": ledger.fsck_failures,
        "stale_locks_after_kill": ledger.stale_locks,
        "service_fsck_mid_push": ledger.fsck_mid_push,
        "stray_files": ledger.stray_files,
        "chats_after_kill": ledger.chats_states,
        "reopen_save_failures": ledger.reopen_failures,
        "recovery_entries_kept_aside": len(ledger.kept_aside),
        "faults": ledger.faults,
    }
    if typing:
        figures["lost_typing_ms"] = ledger.lost_typing
    text = json.dumps(figures, indent=2)
    print(text)
    if typing:
        print(f"lost typing: max={max(ledger.lost_typing, default=0)} "
              f"over {len(ledger.lost_typing)} kills", flush=True)
    if args.report:
        with open(args.report, "w", encoding="utf-8") as file:
            file.write(text + "\n")
    failed = (ledger.lost or ledger.fsck_failures or ledger.reopen_failures or ledger.faults
              or ledger.stray_files)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
