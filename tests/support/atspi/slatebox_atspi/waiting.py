"""Polling with deadlines: AT-SPI actions are asynchronous, so tests wait for their effect."""

import time

POLL_SECONDS = 0.02


class WaitTimeout(AssertionError):
    """A condition did not become true before its deadline."""


def wait_until(condition, timeout, what, ignored=()):
    """Calls `condition` every 20 ms until it returns a true value, and returns that value.

    Exceptions of the types in `ignored` count as "not yet" (objects of a changing tree vanish
    under the walker). Raises WaitTimeout naming `what` once `timeout` seconds have passed.
    """
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except ignored as error:  # noqa: PERF203 - retried until the deadline
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise WaitTimeout(f"timed out after {timeout:g} s waiting for {what}{detail}")
        time.sleep(POLL_SECONDS)
