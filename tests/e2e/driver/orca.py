# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""Debian's screen reader Orca beside the program, what it says read back as it says it."""

import json
import os
import re
import shutil
import subprocess

from .errors import NotFound, Unavailable
from .waiting import stop, wait_until


# Orca's speech back end, speech/lunar_speech.py, loaded from there.
SPEECH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "speech")


def _start(home, log, speech, debug=None):
    """Orca with the home 'home', its errors going to 'log', its speech to 'speech', its own
    account of what it does to 'debug'."""
    environment = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                       XDG_CONFIG_HOME=os.path.join(home, ".config"), XDG_CACHE_HOME=os.path.join(home, ".cache"),
                       PYTHONPATH=SPEECH, LUNAR_SPEECH_LOG=speech, NO_AT_BRIDGE="1",
                       PATH=os.path.join(home, "bin") + os.pathsep + os.environ["PATH"])
    environment.pop("AT_SPI_BUS_ADDRESS", None)
    debugging = ["--debug-file=" + debug] if debug else []
    with open(log, "a") as errors:
        return subprocess.Popen(["orca", *debugging], env=environment, stdout=subprocess.DEVNULL,
                                stderr=errors, start_new_session=True)


def orca_version():
    """The major release of Debian's Orca (43 on Debian 12, 48 on Debian 13), from Orca's own
    module rather than from the wording of 'orca --version', which changed between the two."""
    try:
        from orca import orca_platform
    except ImportError:
        raise Unavailable("Debian's screen reader orca is missing (scripts/packages/test.txt)") from None
    return int(orca_platform.version.split(".")[0])


def prepare_home(folder):
    """A home for Orca in 'folder' with its settings complete, its speech going into a file
    (speech/lunar_speech.py); returns its path. Orca writes its complete default settings on its
    first run; of those, only the speech back end is changed (Orca stalls on a partial settings
    file, and on speech-dispatcher without a sound card)."""
    if shutil.which("orca") is None:
        raise Unavailable("Debian's screen reader orca is missing (scripts/packages/test.txt)")
    home = os.path.join(folder, "orca-home")
    settings = os.path.join(home, ".local", "share", "orca", "user-settings.conf")
    os.makedirs(os.path.join(home, "bin"))
    # Orca's launcher looks for the user's other Orcas with 'pgrep -u UID -x orca', on the whole
    # machine: it will not start beside one, and with --replace kills them all, those of other
    # test runs too. This pgrep sees only the Orca's own session.
    pgrep = os.path.join(home, "bin", "pgrep")
    with open(pgrep, "w") as out:
        out.write('#!/bin/sh\nexec /usr/bin/pgrep --session 0 "$@"\n')
    os.chmod(pgrep, 0o755)

    def complete():
        try:
            with open(settings) as f:
                return json.load(f).get("general")
        except (OSError, ValueError):
            return None
    first = _start(home, os.path.join(folder, "orca.log"), os.path.join(folder, "first-run-speech.log"))
    written = wait_until(complete, 30)
    stop(first)
    if not written:
        raise Unavailable("Orca wrote no settings in %s within 30 s" % settings)
    with open(settings) as f:
        values = json.load(f)
    values["general"]["speechServerFactory"] = "lunar_speech"
    values["general"]["speechServerInfo"] = None
    with open(settings, "w") as f:
        json.dump(values, f, indent=4)
    return home


class ScreenReader:
    """Debian's screen reader Orca, running beside the program on the accessibility bus with the
    home 'home' (prepare_home()), its speech going into a file in 'folder' instead of a sound card:
    what a blind user would hear, an utterance at a time, as it is said. 'version' is Orca's
    major release.

    Orca's own account of the events it took and what it made of them goes into a debug file
    beside the speech, for click_taken_silently() and focus_taken_silently_on_a_key()."""

    def __init__(self, folder, home):
        self.home = home
        self.log = os.path.join(folder, "speech.log")
        self.debug = os.path.join(folder, "orca-debug.log")
        self.errors = os.path.join(folder, "orca.log")
        self.process = None
        self.version = orca_version()

    def __enter__(self):
        open(self.log, "w").close()
        self.process = _start(self.home, self.errors, self.log, self.debug)
        if not wait_until(lambda: self.heard(), 30):
            stop(self.process)
            # Orca is there and ran once already (prepare_home()): a silent one is a fault, most
            # often in the speech back end, which Orca reports only in its own logs.
            raise NotFound("Orca said nothing within 30 s of its start; %s (see %s)"
                           % (self.logged_errors(), self.errors))
        return self

    def logged_errors(self):
        """The errors Orca wrote down (Python exceptions' lines, such as "TypeError: …"), from its
        error output and its debug file, each once, in words for a failure. Which one matters
        depends on Orca's release: a speech back end it cannot use shows as a TypeError among
        others (speech-dispatcher and braille, which the tests do without, fail too)."""
        found = []
        for path in (self.errors, self.debug):
            try:
                with open(path, encoding="utf-8", errors="replace") as log:
                    for line in log:
                        error = re.search(r"(?:^|\s)([A-Za-z_.]*(?:Error|Exception): .*)", line)
                        if error and error.group(1).strip()[:200] not in found:
                            found.append(error.group(1).strip()[:200])
            except OSError:
                pass
        return "its logs hold: " + "; ".join(found) if found else "its logs name no error"

    def __exit__(self, *exc):
        stop(self.process)

    def heard(self, since=0, until=None):
        """What Orca said between two marks (from the start, to now), as (kind, text): kind is
        "speak" for speech, "key" for the echo of a key."""
        with open(self.log, encoding="utf-8") as log:
            lines = log.read().splitlines()
        return [tuple(line.split("\t", 2)[1:]) for line in lines[since:until]]

    def spoken(self, since=0, until=None):
        """The speech between two marks: each utterance's text."""
        return [text for kind, text in self.heard(since, until) if kind == "speak"]

    def mark(self):
        """Where what is said from now on begins, for heard(since=...) and wait_for()."""
        return len(self.heard())

    def debug_mark(self):
        """Where Orca's debug account of what happens from now on begins, for
        click_taken_silently()."""
        return os.path.getsize(self.debug)

    def took(self, event_type, since=0):
        """How many events of 'event_type' (such as "window:activate") Orca has taken since the
        debug mark 'since', as its debug file tells."""
        with open(self.debug, "rb") as log:
            log.seek(since)
            text = log.read().decode("utf-8", errors="replace")
        return len(re.findall(r"EVENT MANAGER: %s for " % re.escape(event_type), text))

    def click_taken_silently(self, since, name, words, timeout=10.0):
        """Whether Orca, since the debug mark 'since', took a mouse press on the item 'name' as a
        press on the object that already had the focus, and then received that item's focus event
        carrying 'words' as its description. Orca 43 moves its focus to a pressed object without a
        word when the object is focused by the time it looks at it; the program's own focus event
        then changes nothing for Orca, and it stays silent. Whether it looks before or after the
        program has moved its focus is a race between the two processes."""
        focus = "locusOfFocus: [list item | %s]" % name

        def taken():
            with open(self.debug, "rb") as log:
                log.seek(since)
                text = log.read().decode("utf-8", errors="replace")
            press = re.search(r"vvvvv PROCESS OBJECT EVENT mouse:button:1p vvvvv(.*?)\^\^\^\^\^", text, re.S)
            event = re.search(r"OBJECT EVENT: object:state-changed:focused \(1, 0, \[list item \| %s\]\)"
                              r"\n.*?\n\s*description='([^']*)'" % re.escape(name), text, re.S)
            return bool(press and focus in press.group(1) and event and event.group(1) == words)
        return bool(wait_until(taken, timeout))

    def focus_taken_silently_on_a_key(self, since, role, name, timeout=10.0):
        """Whether Orca 48, since the debug mark 'since', moved its focus to the object ('role' as
        Orca's debug file words it, 'name') without a word while it handled a key press, and then
        received that object's focus event from the program. Orca 48 learns of a key at the same
        time as the program does; when it handles a key that opened or closed a window only after
        the program has focused a control in the new window, it first presents the window, then,
        as its focus is on a window, takes the focused control as its focus silently
        (default.presentKeyboardEvent), and the program's own focus event changes nothing for it.
        Orca 43 does not do this."""
        target = re.escape("[%s: '%s']" % (role, name))

        def taken():
            with open(self.debug, "rb") as log:
                log.seek(since)
                text = log.read().decode("utf-8", errors="replace")
            moved = re.search(r"FOCUS MANAGER: Request to set locus of focus to %s [^\n]*presentKeyboardEvent.*?"
                              r"FOCUS MANAGER: Changing locus of focus from [^\n]* to %s\. Notify: False"
                              % (target, target), text, re.S)
            event = moved and re.search(r"EVENT MANAGER: object:state-changed:focused for %s [^\n]*\(1, 0, "
                                        % target, text[moved.end():])
            return bool(event)
        return bool(wait_until(taken, timeout))

    def wait_for(self, *texts, since=0, timeout=10.0, when=None):
        """Waits until Orca has said every one of 'texts', in this order, within one utterance or
        across several, since the mark 'since'; returns the mark just after the utterance that
        ended the last of them. Raises NotFound saying what was heard instead when the time is up,
        and 'when' it should have been said."""
        def said():
            heard = self.heard(since)
            # Every utterance, and where it ends in all that was said, joined.
            speech, ends = "", []
            for kind, text in heard:
                if kind == "speak":
                    speech += text + "\n"
                ends.append(len(speech))
            position = 0
            for text in texts:
                found = speech.find(text, position)
                if found < 0:
                    return None
                position = found + len(text)
            return since + next(i + 1 for i, end in enumerate(ends) if end >= position)
        found = wait_until(said, timeout)
        if found is None:
            raise NotFound("%sOrca did not say %s within %g s; it said: %s"
                           % (when + ": " if when else "", " then ".join(repr(t) for t in texts), timeout,
                              " | ".join(self.spoken(since)) or "nothing"))
        return found
