"""The app's command table (Classes/Protocol/MISMessageHandlerDispatch.cpp), read where the
app keeps it: which reply answers which request, which codes the server pushes, which
requests are awaited (their answer is matched to them, with a deadline), and what the
replies of each kind name of their request."""
import os, re

_DISPATCH = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                         "../../Classes/Protocol/MISMessageHandlerDispatch.cpp")

_ROW = re.compile(r"\{\s*(0x[0-9A-Fa-f]{4}|kNone)\s*,\s*(0x[0-9A-Fa-f]{4}|kNone)\s*,(.*)\},(.*)$")


def _code(text):
    return None if text == "kNone" else int(text, 16)


class Command:
    """A row: the request code (None for a push), the reply or push code (None when no
    reply is handled), and for a kind whose replies name their request, whether its
    answers are interchangeable (`named`, `harmless`)."""

    def __init__(self, request, received, named, harmless):
        self.request, self.received, self.named, self.harmless = request, received, named, harmless


def _read():
    text = open(_DISPATCH, encoding="utf-8").read()
    table = text[text.index("kCommandTable[] = {"):]
    table = table[:table.index("\n};")]
    rows = []
    for line in table.splitlines():
        found = _ROW.search(line.strip())
        if not found:
            continue
        fields = found.group(3)
        # `&kNamedBy<Body>`: the replies name their request; `&kNamedBy<Body, true>`: and
        # whichever of the kind's asks takes an answer, no harm is done.
        naming = re.search(r"&kNamedBy<\s*\w+\s*(,\s*true\s*)?>", fields)
        rows.append(Command(_code(found.group(1)), _code(found.group(2)), bool(naming),
                            bool(naming and naming.group(1))))
    inert_body = text[text.index("bool isReplyInert(int16_t requestCode)"):]
    inert_body = inert_body[:inert_body.index("return true;")]
    inert = {int(c, 16) for c in re.findall(r"case (0x[0-9A-Fa-f]{4}):", inert_body)}
    if not rows:
        raise RuntimeError("no command table in %s" % _DISPATCH)
    return rows, inert


ROWS, INERT = _read()
_BY_REQUEST = {row.request: row for row in ROWS if row.request is not None}
# The codes the server sends of its own accord (a push), not as a reply.
PUSHES = {row.received for row in ROWS if row.request is None and row.received is not None}


def reply_of(request):
    """The reply code of a request (most are the request's code + 1), or None."""
    row = _BY_REQUEST.get(request)
    return row.received if row else request + 1


def is_awaited(request):
    """Whether the app waits for the request's answer, with a deadline: every request
    the table gives a reply, but for those whose reply nothing acts on."""
    row = _BY_REQUEST.get(request)
    return bool(row and row.received is not None and request not in INERT)


def names_its_request(request):
    """Whether the replies of the kind name the request they answer."""
    row = _BY_REQUEST.get(request)
    return bool(row and row.named)


def late_answers_harmless(request):
    """A kind whose replies name their request and whose answers are interchangeable
    (chat texts, topic counts): asks of it go on past a lost one."""
    row = _BY_REQUEST.get(request)
    return bool(row and row.harmless)


def request_of_reply(reply):
    """The awaited request a reply code answers, or None."""
    for row in ROWS:
        if row.received == reply and row.request is not None and is_awaited(row.request):
            return row.request
    return None
