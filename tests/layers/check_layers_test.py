"""The layer check on a small tree: each kind of violation found once, allowed includes quiet."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "check-layers.py")


def run_check(root):
    result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return result.returncode, result.stdout.splitlines()


class CheckLayersTest(unittest.TestCase):
    def test_fixture_violations_exactly(self):
        code, lines = run_check(os.path.join(HERE, "fixture"))
        self.assertEqual(code, 1)
        found = sorted(line.split(": ")[0] for line in lines)
        self.assertEqual(found, sorted([
            "chord_engine/WholeBeatEngine.h:2",  # the beat engine beyond its result interface
            "controllable/api/Interface.h:2",   # the interface reaching into its implementation
            "core/Engines.cpp:1",                # JUCE in the JUCE-free core
            "core/Engines.cpp:3",                # core reaching up into core/io
            "dsp/UpwardInclude.h:2",             # a primitive including an engine
            "newlib/Thing.h",                    # a folder nobody placed in the table
            "cli/Main.cpp:1",                    # a relative include around the rule
            "cli/Main.cpp:2",                    # the command line including the window
        ]))

    def test_repository_follows_the_layers(self):
        code, lines = run_check(os.path.join(HERE, "..", ".."))
        self.assertEqual(code, 0, "\n".join(lines))


if __name__ == "__main__":
    unittest.main()
