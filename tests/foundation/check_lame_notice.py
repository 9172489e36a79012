"""LICENSES/ tells the truth about the LAME that the build embeds: its licence
and Debian's copyright record are those of the unpacked source package, and the
notice names that package's version, checksums, patches and the build recipe
of scripts/build-lame.

usage: check_lame_notice.py <repository> <unpacked LAME source tree>
"""
import hashlib
import re
import sys
import unittest
from pathlib import Path

REPOSITORY, SOURCE = (Path(a) for a in sys.argv[1:3])
LICENSES = REPOSITORY / "LICENSES"


def notice():
    return (LICENSES / "LAME-NOTICE.txt").read_text()


class lame_notice(unittest.TestCase):
    def test_the_licence_texts_are_the_source_packages_own(self):
        for copy, original in [("LAME-COPYING.txt", "COPYING"), ("LAME-debian-copyright.txt", "debian/copyright")]:
            with self.subTest(copy):
                self.assertEqual((LICENSES / copy).read_bytes(), (SOURCE / original).read_bytes())

    def test_names_the_packages_version_and_checksums(self):
        version = re.match(r"lame \(([^)]+)\)", (SOURCE / "debian" / "changelog").read_text()).group(1)
        self.assertIn("version %s " % version, notice())
        self.assertIn("lame_%s.dsc" % version, notice())
        tarballs = sorted(SOURCE.parent.glob("lame_*.tar.*"))
        self.assertEqual(len(tarballs), 2, "the source package's files beside %s" % SOURCE)
        for tarball in tarballs:
            digest = hashlib.sha256(tarball.read_bytes()).hexdigest()
            self.assertRegex(notice(), r"%s +SHA-256 %s" % (re.escape(tarball.name), digest))

    def test_lists_debians_patches_and_ours_in_their_order(self):
        debians, ours = notice().split("Velmora's own patches", 1)
        series = (SOURCE / "debian" / "patches" / "series").read_text().split()
        self.assertEqual(re.findall(r"^  (\S+\.patch)$", debians, re.MULTILINE), series)
        own = sorted(p.name for p in (REPOSITORY / "patches" / "lame").glob("*.patch"))
        listed = re.search(r"\n\n((?:  \S+\n)+)\n", ours).group(1).split()
        self.assertEqual(listed, own or ["none"], "update LICENSES/LAME-NOTICE.txt")

    def test_states_the_build_recipe_of_build_lame(self):
        script = (REPOSITORY / "scripts" / "build-lame").read_text()
        cflags = re.search(r'^cflags="([^"]+)"', script, re.MULTILINE).group(1)
        arguments = re.search(r"^configure_args=\(([^)]+)\)", script, re.MULTILINE).group(1).split()
        self.assertIn('CFLAGS="%s"' % cflags, notice())
        configure_line = re.search(r"^  configure (.*)$", notice(), re.MULTILINE).group(1).split()
        self.assertEqual(configure_line, [a.replace('"$host"', "<target>") for a in arguments])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
