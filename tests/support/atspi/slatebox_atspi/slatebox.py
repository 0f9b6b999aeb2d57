"""What end-to-end tests of the slatebox app share: its launch with an isolated profile, a
browser that only records what it is asked to open, the service's login page, the service's
API, and the keychain item that holds the device token."""

import base64
import hashlib
import html.parser
import http.client
import json
import os
import stat
import subprocess
import urllib.parse
import urllib.request

from .process import AppProcess
from .waiting import wait_until

KEYCHAIN_ACCOUNT = "device-token"


def keychain_service(profile):
    """The keychain service name of the isolated profile in folder `profile`."""
    digest = hashlib.sha256(os.path.abspath(profile).encode()).hexdigest()
    return "com.kestrelory.slatebox.profile-" + digest[:16]


def launch(binary, profile, api_base_url, browser, display, log_path, arguments=()):
    """Starts `slatebox --profile PROFILE` against the service at `api_base_url`."""
    env = {"SLATEBOX_API_BASE_URL": api_base_url, "SLATEBOX_BROWSER": browser.script}
    return AppProcess(binary, ["--profile", profile, *arguments], display, env,
                      log_path).start()


class RecordingBrowser:
    """A "browser" script that appends every URL it is asked to open to a file."""

    def __init__(self, folder):
        self.script = os.path.join(folder, "browser")
        self.record = os.path.join(folder, "opened-urls")
        with open(self.script, "w") as script:
            script.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{self.record}"\n')
        os.chmod(self.script, os.stat(self.script).st_mode | stat.S_IXUSR)

    def urls(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record) as record:
            return record.read().split()

    def wait_for_url(self, timeout=10):
        return wait_until(lambda: self.urls() and self.urls()[-1], timeout,
                          "the app to open a URL in the browser")


class _FormReader(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.action = None
        self.fields = {}

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if tag == "form":
            self.action = attributes.get("action")
        elif tag == "input" and "name" in attributes:
            self.fields[attributes["name"]] = attributes.get("value") or ""


def submit_login_page(login_url, timeout=10):
    """Does what the user does in the browser: opens the login page and submits its form as
    filled in. Returns the redirect's Location (the app's deep link), not followed."""
    with urllib.request.urlopen(login_url, timeout=timeout) as page:
        reader = _FormReader()
        reader.feed(page.read().decode())
    if reader.action is None:
        raise AssertionError(f"no form on the login page {login_url}")
    target = urllib.parse.urlsplit(urllib.parse.urljoin(login_url, reader.action))
    connection = http.client.HTTPConnection(target.hostname, target.port, timeout=timeout)
    try:
        connection.request("POST", target.path, urllib.parse.urlencode(reader.fields),
                           {"Content-Type": "application/x-www-form-urlencoded"})
        answer = connection.getresponse()
        if answer.status != 302:
            raise AssertionError(f"the login form was answered with {answer.status}: "
                                 f"{answer.read()!r}")
        return answer.getheader("Location")
    finally:
        connection.close()


def api(base_url, token, method, path, body=None, timeout=10):
    """One request to the service's API; returns (status, decoded JSON or None)."""
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(base_url + path, data=data, method=method,
                                     headers={"Authorization": f"Bearer {token}",
                                              "Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(request, timeout=timeout) as answer:
            payload = answer.read()
            return answer.status, json.loads(payload) if payload else None
    except urllib.error.HTTPError as error:
        return error.code, json.loads(error.read() or b"null")


def keychain_items(service):
    """The Secret Service items QtKeychain keeps for `service`: its libsecret schema
    ("org.qt.keychain") files a key under the attribute "user" and the service under
    "server". Returns [(attributes, secret)] read with secret-tool."""
    # secret-tool prints each item's path on standard output and the rest on standard error.
    listing = subprocess.run(["secret-tool", "search", "--all", "--unlock", "server", service],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             timeout=10)
    items = []
    attributes, secret = {}, None
    for line in listing.stdout.splitlines():
        if line.startswith("["):
            if attributes or secret is not None:
                items.append((attributes, secret))
            attributes, secret = {}, None
        elif line.startswith("attribute."):
            key, _, value = line[len("attribute."):].partition(" = ")
            attributes[key] = value
        elif line.startswith("secret = "):
            secret = line[len("secret = "):]
    if attributes or secret is not None:
        items.append((attributes, secret))
    return items


def keychain_token(service):
    """The device token stored under `service`, or None. QtKeychain stores binary data (our
    token's bytes) Base64-encoded and says so in the attribute "type"."""
    for attributes, secret in keychain_items(service):
        if attributes.get("user") == KEYCHAIN_ACCOUNT and secret is not None:
            if attributes.get("type") == "base64":
                return base64.b64decode(secret).decode()
            return secret
    return None


def files_containing(folder, needle, skip=()):
    """Regular files under `folder` (not following links, leaving out the folders in `skip`)
    whose bytes contain `needle`."""
    found = []
    skipped = {os.path.realpath(path) for path in skip}
    for current, folders, files in os.walk(folder):
        folders[:] = [name for name in folders
                      if os.path.realpath(os.path.join(current, name)) not in skipped]
        for name in files:
            path = os.path.join(current, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            try:
                with open(path, "rb") as contents:
                    if needle in contents.read():
                        found.append(path)
            except OSError:
                continue
    return found


def processes_exposing(secret):
    """The processes of this user whose command line or environment holds `secret`."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        for part in ("cmdline", "environ"):
            try:
                with open(f"/proc/{pid}/{part}", "rb") as contents:
                    if secret in contents.read():
                        found.append((int(pid), part))
            except OSError:
                continue
    return found


def sign_in_through_browser(root, welcome, browser, relaunch, timeout=20):
    """Signs in from the welcome window as the login page's user: "Sign In", the page submitted
    as the browser would, and the deep link it redirects to handed to a second launch
    (`relaunch(link)`)."""
    from . import press, wait_for

    press(wait_for(root, "push button", "Sign In", within=welcome, timeout=timeout))
    link = submit_login_page(browser.wait_for_url())
    relaunch(link)
    wait_for(root, "push button", "New Project…", within=welcome, timeout=timeout)
