# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""A speech back end for Orca that speaks into a file: each utterance Orca would have spoken goes to
the file named by LUNAR_SPEECH_LOG as a line of its own, flushed at once, so that a test reads what
a blind user would have heard, as it is said. Orca loads it by the module name given as
speechServerFactory in its settings (driver.orca.ScreenReader does that), from PYTHONPATH.

A line is SECONDS<TAB>KIND<TAB>TEXT: the time since Orca started, "speak" for speech, "key" for the
echo of a key, "char" for a character spelled out.

Orca's debug file, when it keeps one, is written a line at a time too."""

import os
import time

from orca import debug, speechserver


class SpeechServer(speechserver.SpeechServer):
    _server = None

    @staticmethod
    def getFactoryName():
        return "lunar_speech"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._server is None:
            SpeechServer._server = SpeechServer()
        return SpeechServer._server

    @staticmethod
    def shutdownActiveServers():
        SpeechServer._server = None

    def __init__(self):
        super().__init__()
        self._started = time.monotonic()
        self._log = open(os.environ["LUNAR_SPEECH_LOG"], "a", encoding="utf-8", buffering=1)
        # Orca writes its debug file (--debug-file) in blocks; a test reads it as it is written.
        if debug.debugFile is not None:
            debug.debugFile.reconfigure(line_buffering=True)

    def getInfo(self):
        return [self.getFactoryName(), self.getFactoryName()]

    def _say(self, kind, text):
        self._log.write("%.3f\t%s\t%s\n" % (time.monotonic() - self._started, kind, " ".join(str(text).split())))
        self._log.flush()

    def speak(self, text=None, acss=None, interrupt=True):
        if text:
            self._say("speak", text)

    def speakCharacter(self, character, acss=None):
        self._say("char", character)

    def speakKeyEvent(self, event, acss=None):
        self._say("key", getattr(event, "event_string", event))

    def sayAll(self, utteranceIterator, progressCallback):
        for context, _ in utteranceIterator:
            self._say("speak", context.utterance)
