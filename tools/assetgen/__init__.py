"""Generators of every file under assets/: pictures, sounds, fonts and data tables.

Each module exposes a `build(out)` that writes its files below the folder `out` and
returns the relative paths it wrote. Everything is deterministic: the same sources and
the same installed packages give byte-identical files on every run.
"""
