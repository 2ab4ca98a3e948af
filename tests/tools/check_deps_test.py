#!/usr/bin/env python3
"""tools/check_deps.py on small source trees: what it lets through and what it stops."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check_deps.py")


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        p = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
        return p.returncode, p.stdout


class CheckDeps(unittest.TestCase):
    def test_downward_includes_pass(self):
        code, out = run({
            "modes/A.cpp": '#include "controls/B.h"\n#include "engine/core/Engine.h"\n',
            "controls/B.h": '#include "vehicle/C.h"\n',
            "engine/input/Pump.cpp": "#include <SDL.h>\n",
            "online/protocol/Wire.cpp": "#include <openssl/md5.h>\n",
            "engine/widgets/Text.h": '#include "engine/render/Renderer.h"\n#include "engine/text/Font.h"\n',
            "engine/prefs/Store.cpp": '#include "engine/core/Log.h"\n',
            "engine/core/Engine.h": '#include "engine/data/Resources.h"\n#include "engine/prefs/Store.h"\n',
            "ui/Menu.h": '#pragma once\n// class Menu in a comment\nnamespace engine {\nclass Engine;\n}\n'
                         'namespace ui {\nclass Menu {\n    const char* s = "} class X {";\n};\n} // namespace ui\n',
            "app/main.cpp": '#include "ui/Menu.h"\nint main(int argc, char** argv) { return 0; }\n',
        })
        self.assertEqual(code, 0, out)

    def test_faults_are_each_named(self):
        cases = [
            ("an upward include", {"catalogue/T2.cpp": '#include "tuning/Upgradable.h"\n'}, "catalogue/ may not use tuning/"),
            ("SDL in game code", {"controls/X.cpp": "#include <SDL.h>\n"}, "platform header <SDL.h>"),
            ("Bullet in game code", {"vehicle/W.cpp": "#include <btBulletDynamicsCommon.h>\n"}, "platform header"),
            ("OpenSSL outside the wire code", {"online/Id.cpp": "#include <openssl/hmac.h>\n"}, "platform header"),
            ("engine using game code", {"engine/core/E.cpp": '#include "modes/GameControl.h"\n'}, "engine code includes game code"),
            ("SDL behind the input's interface", {"engine/input/Input.h": "#include <SDL.h>\n"},
             "engine/input/Input.h: reaches the platform header <SDL.h>"),
            ("SDL reached by the widget core", {"engine/widgets/Button.h": '#include "engine/input/Input.h"\n',
                                                "engine/input/Input.h": '#include "engine/input/Sdl.h"\n',
                                                "engine/input/Sdl.h": "#include <SDL.h>\n"},
             "engine/widgets/Button.h: reaches the platform header <SDL.h> (engine/widgets/Button.h -> engine/input/Input.h"),
            ("the renderer using the widgets", {"engine/render/Pass.cpp": '#include "engine/widgets/TextMesh.h"\n'},
             "engine part render may not use widgets"),
            ("the stores using the object model", {"engine/prefs/Store.cpp": '#include "engine/core/Engine.h"\n'},
             "engine part prefs may not use core+data"),
            ("an engine folder outside the layers", {"engine/gizmo/G.cpp": '#include "engine/core/Log.h"\n'},
             "engine/gizmo/ is not among the engine's layers"),
            ("a class outside its folder's namespace", {"tuning/Part.h": "namespace tuning {\nstruct A {};\n}\nclass Part {};\n"},
             "tuning/Part.h: declares outside a namespace (\"class Part {};\"); put it in namespace tuning"),
            ("a free function outside it", {"app/Run.cpp": "int run() { return 1; }\n"}, "app/Run.cpp: declares outside a namespace"),
            ("a cycle", {"ui/M.cpp": '#include "controls/C.h"\n', "controls/C.cpp": '#include "ui/F.h"\n'},
             "include cycle between folders: controls -> ui"),
        ]
        for why, files, expected in cases:
            with self.subTest(why):
                code, out = run(files)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
