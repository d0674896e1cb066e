"""The sound effects, synthesised sample by sample and encoded with lame.

Every effect is mono at 44.1 kHz, shorter than half a second, starts and ends on silence
(raised-cosine attack and release, so there is no click), and is brought to the same
loudness: the loudest 50 ms of the effect, high-passed at 150 Hz (low rumble counts less
to the ear), are set to LOUDNESS_DB, with the peaks kept below PEAK_DB.
"""

import math
import os
import random
import shutil
import struct
import subprocess
import tempfile
import wave

RATE = 44100
LOUDNESS_DB = -16.0
PEAK_DB = -1.0
LAME_ARGS = ["--quiet", "--noreplaygain", "-m", "m", "-b", "128", "-q", "2"]

# Major pentatonic steps from G4 upwards: the clearing waves climb this ladder.
LADDER = [
    392.0,
    440.0,
    523.25,
    587.33,
    659.26,
    783.99,
    880.0,
    1046.5,
    1174.66,
    1318.51,
    1567.98,
    1760.0,
    2093.0,
    2349.32,
    2637.02,
]


# [SECTION] Building blocks


def _silence(duration):
    return [0.0] * int(round(duration * RATE))


def _add(target, source, at=0.0):
    start = int(round(at * RATE))
    for i, v in enumerate(source):
        if start + i < len(target):
            target[start + i] += v


def _tone(duration, f0, f1=None, sweep=0.05, decay=0.1, partials=((1.0, 1.0, 1.0),), attack=0.005):
    """A decaying tone whose pitch glides from f0 to f1 over sweep seconds. Each partial is
    (frequency multiple, amplitude, decay multiple)."""
    f1 = f0 if f1 is None else f1
    n = int(round(duration * RATE))
    out = [0.0] * n
    for mult, amp, decay_mult in partials:
        phase = 0.0
        tau = decay * decay_mult
        for i in range(n):
            t = i / RATE
            k = min(1.0, t / sweep) if sweep > 0 else 1.0
            f = f0 * (f1 / f0) ** k
            phase += 2 * math.pi * f * mult / RATE
            out[i] += amp * math.sin(phase) * math.exp(-t / tau)
    return _shape(out, attack, min(0.02, duration / 4))


def _noise(duration, seed, lowpass, highpass=0.0, decay=0.05, attack=0.002, cutoff_end=None):
    """Filtered noise with a decaying level; the low-pass cutoff may glide down to cutoff_end."""
    rng = random.Random(seed)
    n = int(round(duration * RATE))
    out, lp, hp_state = [0.0] * n, 0.0, 0.0
    for i in range(n):
        t = i / RATE
        cutoff = lowpass if cutoff_end is None else lowpass * (cutoff_end / lowpass) ** (i / n)
        a = 1 - math.exp(-2 * math.pi * cutoff / RATE)
        lp += a * (rng.uniform(-1.0, 1.0) - lp)
        v = lp
        if highpass:
            b = 1 - math.exp(-2 * math.pi * highpass / RATE)
            hp_state += b * (v - hp_state)
            v -= hp_state
        out[i] = v * math.exp(-t / decay)
    return _shape(out, attack, min(0.02, duration / 4))


def _shape(samples, attack, release):
    """Raised-cosine fade in and out, so the first and the last sample are exactly 0."""
    n = len(samples)
    a, r = max(1, int(attack * RATE)), max(1, int(release * RATE))
    for i in range(min(a, n)):
        samples[i] *= 0.5 - 0.5 * math.cos(math.pi * i / a)
    for i in range(min(r, n)):
        samples[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / r)
    return samples


def _bell(duration, f, level=1.0):
    return [
        v * level
        for v in _tone(
            duration, f, decay=0.16, partials=((1.0, 1.0, 1.0), (2.0, 0.22, 0.35), (3.01, 0.08, 0.2))
        )
    ]


# [SECTION] The effects


def pick_up():
    """A soft rising pop: a piece or a button is taken."""
    return _tone(0.11, 520, 1040, sweep=0.05, decay=0.035, partials=((1.0, 1.0, 1.0), (2.0, 0.2, 0.5)))


def drop():
    """A short woody knock: a piece is let go."""
    out = _tone(0.16, 260, 150, sweep=0.06, decay=0.045, partials=((1.0, 1.0, 1.0), (3.1, 0.15, 0.3)))
    _add(out, [v * 0.25 for v in _noise(0.03, 7, 1800, 200, decay=0.006)])
    return out


def collect():
    """Two bright bell notes a fifth apart: a pickup reaches its counter."""
    out = _silence(0.42)
    _add(out, _bell(0.34, 1318.51))
    _add(out, _bell(0.34, 1975.53, 0.9), 0.075)
    return _shape(out, 0.002, 0.02)


def place():
    """A light tick: a piece settles without clearing a line."""
    out = _tone(0.08, 700, decay=0.02, partials=((1.0, 1.0, 1.0), (2.0, 0.3, 0.5)))
    _add(out, [v * 0.15 for v in _noise(0.02, 3, 3000, 500, decay=0.004)])
    return out


def wave_clear(n):
    """A rising arpeggio for a clearing wave of length n (1..10): the longer the wave, the
    higher it starts, with a fourth note from a wave of six on, over a soft swish."""
    duration = 0.34 + 0.012 * n
    out = _silence(duration)
    steps = [0, 2, 4] + ([5] if n >= 6 else [])
    for k, step in enumerate(steps):
        _add(out, _bell(duration - 0.05 * k, LADDER[n - 1 + step], 1.0 - 0.1 * k), 0.05 * k)
    swish = _noise(0.22, 100 + n, 5000, 1500, decay=0.08, attack=0.06)
    _add(out, [v * 0.35 for v in swish])
    return _shape(out, 0.002, 0.025)


def bomb():
    """A round boom: a falling low thump under a burst of darkening noise."""
    out = _tone(0.48, 120, 38, sweep=0.3, decay=0.16, attack=0.01)
    _add(out, [math.tanh(2.0 * v) * 0.7 for v in out])
    _add(out, [v * 1.6 for v in _noise(0.46, 11, 2500, 0, decay=0.12, attack=0.01, cutoff_end=180)])
    return _shape(out, 0.003, 0.04)


EFFECTS = [("do", pick_up), ("drop", drop), ("get", collect), ("0", place)]
EFFECTS += [(str(n), lambda n=n: wave_clear(n)) for n in range(1, 11)]
EFFECTS += [("11", bomb)]


# [SECTION] Loudness and files


def loudness_db(samples):
    """Level of the loudest 50 ms window of the high-passed signal, in dB of full scale."""
    b = 1 - math.exp(-2 * math.pi * 150 / RATE)
    state, weighted = 0.0, []
    for v in samples:
        state += b * (v - state)
        weighted.append(v - state)
    window = int(0.05 * RATE)
    squares = [v * v for v in weighted]
    best = acc = sum(squares[:window])
    for i in range(window, len(squares)):
        acc += squares[i] - squares[i - window]
        best = max(best, acc)
    return 10 * math.log10(max(best / window, 1e-12))


def normalise(samples):
    gain = 10 ** ((LOUDNESS_DB - loudness_db(samples)) / 20)
    peak = max(abs(v) for v in samples) * gain
    limit = 10 ** (PEAK_DB / 20)
    if peak > limit:
        gain *= limit / peak
    return [v * gain for v in samples]


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, round(v * 32767)))) for v in samples))


def available():
    return shutil.which("lame") is not None


def build(out):
    written = []
    os.makedirs(os.path.join(out, "sound"), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, make in EFFECTS:
            wav = os.path.join(tmp, name + ".wav")
            write_wav(wav, normalise(make()))
            rel = "sound/%s.mp3" % name
            subprocess.run(["lame"] + LAME_ARGS + [wav, os.path.join(out, rel)], check=True)
            written.append(rel)
    return written
