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


class ScreenReader:
    """Debian's screen reader Orca, running beside the program on the accessibility bus with a home
    of its own, its speech going into a file instead of a sound card (speech/lunar_speech.py): what
    a blind user would hear, an utterance at a time, as it is said.

    Orca writes its complete default settings on its first run; of those, only the speech back end
    is changed (Orca stalls on a partial settings file, and on speech-dispatcher without a sound
    card).

    Orca's own account of the events it took and what it made of them goes into a debug file
    beside the speech, for click_taken_silently()."""

    SPEECH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "speech")

    def __init__(self, folder):
        self.home = os.path.join(folder, "orca-home")
        self.log = os.path.join(folder, "speech.log")
        self.debug = os.path.join(folder, "orca-debug.log")
        self.settings = os.path.join(self.home, ".local", "share", "orca", "user-settings.conf")
        self.process = None

    def _start(self, debug=False):
        environment = dict(os.environ, HOME=self.home, XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                           XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                           XDG_CACHE_HOME=os.path.join(self.home, ".cache"), PYTHONPATH=self.SPEECH,
                           LUNAR_SPEECH_LOG=self.log, NO_AT_BRIDGE="1")
        environment.pop("AT_SPI_BUS_ADDRESS", None)
        debugging = ["--debug-file=" + self.debug] if debug else []
        return subprocess.Popen(["orca", "--replace", *debugging], env=environment, stdout=subprocess.DEVNULL,
                                stderr=open(os.path.join(os.path.dirname(self.log), "orca.log"), "a"),
                                start_new_session=True)

    def _complete_settings(self):
        try:
            with open(self.settings) as f:
                return json.load(f).get("general")
        except (OSError, ValueError):
            return None

    def __enter__(self):
        if shutil.which("orca") is None:
            raise Unavailable("Debian's screen reader orca is missing (scripts/packages/test.txt)")
        os.makedirs(self.home, exist_ok=True)
        first = self._start()
        written = wait_until(self._complete_settings, 30)
        stop(first)
        if not written:
            raise Unavailable("Orca wrote no settings in %s within 30 s" % self.settings)
        with open(self.settings) as f:
            settings = json.load(f)
        settings["general"]["speechServerFactory"] = "lunar_speech"
        settings["general"]["speechServerInfo"] = None
        with open(self.settings, "w") as f:
            json.dump(settings, f, indent=4)
        open(self.log, "w").close()
        self.process = self._start(debug=True)
        if not wait_until(lambda: self.heard(), 30):
            stop(self.process)
            raise Unavailable("Orca said nothing within 30 s of its start (see orca.log beside %s)" % self.log)
        return self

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
