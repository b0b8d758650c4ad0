# SPDX-FileCopyrightText: 2011-2026 The Lunar Calendar developers
# SPDX-License-Identifier: MIT

"""A throwaway certificate authority, a code-signing key under it, and a time-stamping service
(RFC 3161, answered by openssl ts on a local port), for the signing tests: nothing of it is ever
trusted anywhere else.

    python3 tests/windows/pki.py make DIR     writes DIR/ca.pem, DIR/signing.p12 and its password
                                              DIR/password (a file, as the build takes it)
    python3 tests/windows/pki.py serve DIR    answers time-stamp requests; prints its address, then
                                              serves until it is ended"""

import http.server
import os
import subprocess
import sys
import tempfile
import threading

PASSWORD = "throwaway password, not for a real key"
TSA_CONFIG = """
[ tsa ]
default_tsa = throwaway
[ throwaway ]
serial = {dir}/tsa-serial
signer_cert = {dir}/tsa.pem
certs = {dir}/ca.pem
signer_key = {dir}/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
"""


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, capture_output=True)


def make(folder):
    """The authority, the signer's key and certificate in a PKCS #12 file with its password in a
    file, and the time-stamping service's key and certificate."""
    os.makedirs(folder, exist_ok=True)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "3",
            "-subj", "/CN=Lunar Calendar throwaway CA", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=folder)
    for name, subject, usage in (("signing", "/CN=Lunar Calendar throwaway code signer", "codeSigning"),
                                 ("tsa", "/CN=Lunar Calendar throwaway time stamps", "critical,timeStamping")):
        with open(os.path.join(folder, name + ".ext"), "w") as f:
            f.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n" % usage)
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr",
                "-subj", subject, cwd=folder)
        openssl("x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                "-out", name + ".pem", "-days", "3", "-extfile", name + ".ext", cwd=folder)
    with open(os.path.join(folder, "password"), "w") as f:
        f.write(PASSWORD + "\n")
    openssl("pkcs12", "-export", "-out", "signing.p12", "-inkey", "signing.key", "-in", "signing.pem",
            "-certfile", "ca.pem", "-passout", "file:password", cwd=folder)
    with open(os.path.join(folder, "tsa.cnf"), "w") as f:
        f.write(TSA_CONFIG.format(dir=os.path.abspath(folder)))
    with open(os.path.join(folder, "tsa-serial"), "w") as f:
        f.write("01\n")
    return folder


def time_stamping_service(folder):
    """An HTTP server on a free local port that answers RFC 3161 requests; serve it with
    serve_forever() and end it with shutdown()."""

    class Answer(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            request = self.rfile.read(int(self.headers["Content-Length"]))
            with tempfile.TemporaryDirectory() as work:
                with open(os.path.join(work, "request.tsq"), "wb") as f:
                    f.write(request)
                subprocess.run(["openssl", "ts", "-reply", "-config", os.path.join(folder, "tsa.cnf"), "-queryfile",
                                os.path.join(work, "request.tsq"), "-out", os.path.join(work, "reply.tsr")],
                               check=True, capture_output=True)
                with open(os.path.join(work, "reply.tsr"), "rb") as f:
                    reply = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

        def log_message(self, *args):
            pass

    return http.server.ThreadingHTTPServer(("127.0.0.1", 0), Answer)


def serving(folder):
    """The service running in a thread of this process: (its address, the server)."""
    server = time_stamping_service(folder)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return "http://127.0.0.1:%d/" % server.server_address[1], server


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("make", "serve"):
        sys.exit(__doc__)
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        server = time_stamping_service(sys.argv[2])
        print("http://127.0.0.1:%d/" % server.server_address[1], flush=True)
        server.serve_forever()
