#!/usr/bin/env python3
"""Mistakes a level designer makes in a level module, and what the generator says about each:
the module's file and line, what is wrong and, for a misspelt name, the nearest right one. No
Python traceback, exit code 2, nothing written.

Each case copies the generator to a temporary folder, adds a level made from 000's module with
one edit, and runs it there."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MODULE = "scripts/levelgen/levels/mistake.py"

# (what, text in green_valley.py, its replacement, a text on the line the message must name,
#  fragments of the message)
CASES = [
    ("a cost given as text", "[(28, 20), (110, 90)]", '[(28, "20"), (110, 90)]', '"20"',
     ['sites: Site "hall": stage 1: the wood cost is \'20\' (a text), expected a whole number']),
    ("a misspelt keyword of the level", "progression_effect=25", "progresion_effect=25",
     "progresion_effect", ['Level(): no keyword "progresion_effect"',
                           'did you mean "progression_effect"?']),
    ("a keyword a site does not take", '[(90, 70)]),', '[(90, 70)], roof=True),', "roof=True",
     ['Site(): no keyword "roof"', "it takes key, name, position, stages"]),
    ("a misspelt node kind", '("rock", [5, 0, -13])', '("rokc", [5, 0, -13])', "paired_nodes([",
     ['unknown kind "rokc"', 'did you mean "rock"?']),
    ("a point of two numbers", "spawn=[0, 0, -20]", "spawn=[0, 0]", "spawn=",
     ["spawn: the point is [0, 0] (a list), expected [x, y, z]"]),
    ("a misspelt piece", "*blocks(", "*block(", "*block(",
     ['no name "block" here', 'did you mean "blocks"?']),
    ("a tower without its zone side", "towers=[([-4, 0, -17], -1)", "towers=[([-4, 0, -17], 0)",
     "towers=", ["towers: item 0 is ([-4, 0, -17], 0)", "expected (point, -1 or 1)"]),
    ("a misspelt behaviour of the opponent", '"GatheringGold", "GatheringWood", "Build"]',
     '"GatheringGlod", "GatheringWood", "Build"]', "plan=",
     ['plan: no behaviour function "GatheringGlod"', 'did you mean "GatheringGold"?']),
    ("a missing keyword", "    sword=[18, 0, -15],\n", "", "LEVEL = Level(",
     ["Level() missing 1 required keyword-only argument: 'sword'"]),
]


class GeneratorMistakes(unittest.TestCase):
    def run_case(self, old, new):
        with tempfile.TemporaryDirectory() as root:
            shutil.copytree(os.path.join(REPO, "scripts"), os.path.join(root, "scripts"),
                            ignore=shutil.ignore_patterns("__pycache__"))
            # The names of the opponent's behaviours come from the game's header.
            os.makedirs(os.path.join(root, "game", "ai"))
            shutil.copy(os.path.join(REPO, "game", "ai", "BehaviourFunctions.h"), os.path.join(root, "game", "ai"))
            levels = os.path.join(root, "scripts", "levelgen", "levels")
            with open(os.path.join(levels, "green_valley.py"), encoding="utf-8") as f:
                text = f.read()
            self.assertIn(old, text)
            text = text.replace(old, new, 1).replace('number="000"', 'number="009"')
            with open(os.path.join(root, MODULE), "w", encoding="utf-8") as f:
                f.write(text)
            with open(os.path.join(levels, "__init__.py"), "a", encoding="utf-8") as f:
                f.write("\nfrom . import mistake\nLEVELS.append(mistake.LEVEL)\n")
            os.makedirs(os.path.join(root, "data", "scenes"))
            r = subprocess.run([sys.executable, "-B", os.path.join(root, "scripts", "gen-levels"),
                                "--root", root], capture_output=True, text=True)
            scenes = os.path.join(root, "data", "scenes")
            written = {}
            for name in os.listdir(scenes):
                with open(os.path.join(scenes, name), encoding="utf-8") as f:
                    written[name] = f.read()
            return r, text, written

    def test_each_mistake_names_the_module_line(self):
        for what, old, new, marker, fragments in CASES:
            with self.subTest(what):
                r, text, written = self.run_case(old, new)
                line = next(n for n, l in enumerate(text.splitlines(), 1) if marker in l)
                self.assertEqual(r.returncode, 2, r.stdout + r.stderr)
                self.assertEqual(list(written), [])
                self.assertNotIn("Traceback", r.stderr)
                message = r.stderr.strip()
                if os.environ.get("SHOW"):
                    print(message)
                self.assertEqual(len(message.splitlines()), 1, message)
                self.assertTrue(message.startswith(f"gen-levels: {MODULE}:{line}: "), message)
                for fragment in fragments:
                    self.assertIn(fragment, message)

    def test_objects_name_the_line_that_made_them(self):
        r, text, written = self.run_case("[(90, 70)]", "[(90, 70)]")
        self.assertEqual(r.returncode, 0, r.stderr)
        level = written["009.json"]
        lines = text.splitlines()
        for id, marker in (("p.barracks", '"barracks"'), ("e.barracks", '"barracks"'),
                           ("p.rock1", "paired_nodes(["), ("boulder2", "*blocks("),
                           ("catapult", "catapult=")):
            with self.subTest(id):
                line = next(n for n, l in enumerate(lines, 1) if marker in l)
                self.assertRegex(level, rf'"id": "{re.escape(id)}",\n\s*"source": '
                                        rf'"{re.escape(MODULE)}:{line}"')
        # The pieces every level shares name their module.
        self.assertRegex(level, r'"id": "match",\n\s*"source": "scripts/levelgen/match.py"')


if __name__ == "__main__":
    unittest.main()
