"""Whole-screen screenshots (menus and popups included) into the build folder."""

import os
import subprocess


class Screenshots:
    """Writes <folder>/e2e-<test>-<step>.png with imagemagick's `import -window root`."""

    def __init__(self, folder, test, display):
        self.folder = folder
        self.test = test
        self.display = display
        os.makedirs(folder, exist_ok=True)

    def take(self, step):
        path = os.path.join(self.folder, f"e2e-{self.test}-{step}.png")
        subprocess.run(["import", "-window", "root", path], check=True, timeout=20,
                       env={**os.environ, "DISPLAY": self.display.name},
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path
