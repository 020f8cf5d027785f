"""Loads another generator of this folder (they have no .py suffix) as a module."""
import os
import sys
import types

_here = os.path.dirname(os.path.abspath(__file__))


def load(name):
    if name in sys.modules:
        return sys.modules[name]
    path = os.path.join(_here, name)
    module = types.ModuleType(name)
    module.__file__ = path
    sys.modules[name] = module
    with open(path, encoding="utf-8") as source:
        exec(compile(source.read(), path, "exec"), module.__dict__)
    return module
