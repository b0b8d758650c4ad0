# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""A speech back end for Orca that speaks into a file: each utterance Orca would have spoken goes to
the file named by LUNAR_SPEECH_LOG as a line of its own, flushed at once, so that a test reads what
a blind user would have heard, as it is said. Orca loads it by the module name given as
speechServerFactory in its settings (driver.orca.prepare_home() writes it there), from PYTHONPATH.

A line is SECONDS<TAB>KIND<TAB>TEXT: the time since Orca started, "speak" for speech, "key" for the
echo of a key, "char" for a character spelled out.

Orca renamed its speech server's methods between versions: Orca 43 calls getSpeechServer,
getInfo, speakCharacter, speakKeyEvent and sayAll; Orca 48 calls get_speech_server, get_info,
speak_character, speak_key_event and say_all. Both names are here, so that either Orca speaks
through this back end rather than falling back to speech-dispatcher.

Orca's debug file, when it keeps one, is written a line at a time too."""

import os
import time

from orca import debug, speechserver


def key_name(event):
    """What Orca would say of a key: Orca 48's events name themselves, Orca 43's carry the name."""
    name = getattr(event, "get_key_name", None)
    return name() if callable(name) else getattr(event, "event_string", event)


class SpeechServer(speechserver.SpeechServer):
    _server = None

    @staticmethod
    def getFactoryName():
        return "lunar_speech"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.get_speech_server()]

    @staticmethod
    def get_speech_server(info=None):
        if SpeechServer._server is None:
            SpeechServer._server = SpeechServer()
        return SpeechServer._server

    getSpeechServer = get_speech_server

    @staticmethod
    def shutdownActiveServers():
        SpeechServer._server = None

    def __init__(self):
        super().__init__()
        self._started = time.monotonic()
        self._log = open(os.environ["LUNAR_SPEECH_LOG"], "a", encoding="utf-8", buffering=1)
        # Orca writes its debug file (--debug-file) in blocks; a test reads it as it is written.
        if getattr(debug, "debugFile", None) is not None:
            debug.debugFile.reconfigure(line_buffering=True)

    def get_info(self):
        return [self.getFactoryName(), self.getFactoryName()]

    getInfo = get_info

    def _say(self, kind, text):
        self._log.write("%.3f\t%s\t%s\n" % (time.monotonic() - self._started, kind, " ".join(str(text).split())))
        self._log.flush()

    def speak(self, text=None, acss=None, interrupt=True):
        if text:
            self._say("speak", text)

    def speak_character(self, character, acss=None):
        self._say("char", character)

    speakCharacter = speak_character

    def speak_key_event(self, event, acss=None):
        self._say("key", key_name(event))

    speakKeyEvent = speak_key_event

    def say_all(self, utterance_iterator, progress_callback):
        for context, _ in utterance_iterator:
            self._say("speak", context.utterance)

    sayAll = say_all
