"""Deterministic smooth noise from an integer hash (no global random state)."""

import math


def hash01(ix, iy, seed):
    """A repeatable pseudo-random value in 0..1 for an integer lattice point."""
    h = (ix * 374761393 + iy * 668265263 + seed * 1274126177) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return (h & 0xFFFFFF) / float(0x1000000)


def value_noise(x, y, seed):
    """Smoothly interpolated lattice noise in 0..1 with features about one unit wide."""
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    ux = fx * fx * (3.0 - 2.0 * fx)
    uy = fy * fy * (3.0 - 2.0 * fy)
    a = hash01(ix, iy, seed)
    b = hash01(ix + 1, iy, seed)
    c = hash01(ix, iy + 1, seed)
    d = hash01(ix + 1, iy + 1, seed)
    top = a + (b - a) * ux
    bottom = c + (d - c) * ux
    return top + (bottom - top) * uy


def fbm(x, y, seed, octaves=4, gain=0.5):
    """Sum of noise octaves, normalised to 0..1."""
    total, amplitude, norm, f = 0.0, 1.0, 0.0, 1.0
    for o in range(octaves):
        total += amplitude * value_noise(x * f, y * f, seed + o * 101)
        norm += amplitude
        amplitude *= gain
        f *= 2.0
    return total / norm


def ridge_line(x, seed, scale, octaves=5, contrast=2.2):
    """A 1-D fractal profile along x, for hills and mountain ridges: about 0..1, the
    noise's narrow middle range stretched by `contrast`."""
    return (fbm(x / scale, 0.5, seed, octaves) - 0.5) * contrast + 0.5


def mountain_line(x, seed, scale, octaves=6):
    """A 1-D profile in 0..1 with sharp peaks: octaves of folded noise, for mountains."""
    total, amplitude, norm, f = 0.0, 1.0, 0.0, 1.0
    for o in range(octaves):
        n = value_noise(x / scale * f, 0.5 + o * 7.0, seed + o * 131)
        total += amplitude * (1.0 - abs(2.0 * n - 1.0))
        norm += amplitude
        amplitude *= 0.5
        f *= 2.1
    return (total / norm - 0.35) * 1.8
