#!/usr/bin/python3
"""Reads a GoogleTest XML report (--gtest_output=xml:FILE) of a run that exited 0 and tells
whether its tests really ran: exits 0 when at least one test ran and none was skipped, 77 (with
a "SKIPPED: ..." line naming each skipped test and why) when a test skipped or none ran, and 1
when the report is missing, unreadable or records a failure.

The sandboxed runs select exactly the tests meant for their sandbox, so a skip among them means
they could not run there (no X display, say), which must not read as a pass.
"""

import sys
import xml.etree.ElementTree as ElementTree

SKIP = 77


def main():
    if len(sys.argv) != 2:
        print("usage: gtest_verdict.py <report.xml>", file=sys.stderr)
        return 1

    try:
        root = ElementTree.parse(sys.argv[1]).getroot()
    except (OSError, ElementTree.ParseError) as error:
        print(f"test report: cannot read {sys.argv[1]}: {error}", file=sys.stderr)
        return 1

    ran, skipped, failed = 0, [], []
    for case in root.iter("testcase"):
        if case.get("status") != "run":
            continue
        ran += 1
        name = f"{case.get('classname')}.{case.get('name')}"
        if case.find("failure") is not None:
            failed.append(name)
        elif case.get("result") == "skipped":
            reason = case.find("skipped")
            message = reason.text if reason is not None and reason.text else ""
            skipped.append((name, " ".join(message.split())))

    if failed:
        print("test report: failed although the run exited 0: " + ", ".join(failed), file=sys.stderr)
        return 1

    if ran == 0:
        print("SKIPPED: no test ran (the filter selected none)", file=sys.stderr)
        return SKIP

    if skipped:
        print(f"SKIPPED: {len(skipped)} of {ran} tests could not run here:", file=sys.stderr)
        for name, message in skipped:
            print(f"  {name}: {message}", file=sys.stderr)
        return SKIP

    return 0


if __name__ == "__main__":
    sys.exit(main())
