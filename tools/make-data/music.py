"""The background music: a calm 16-bar loop at 150 beats per minute in D major.

Voices: a warm pad, a plucked arpeggio with a ping-pong echo, a soft bass, a bell
melody in the second half, a soft kick and a shaker. Every sound is written into the
loop circularly (a note's tail that runs past the end continues at the beginning) and
every filter runs to its steady state, so the last sample leads straight into the first
and the loop needs no fade. Output: 44.1 kHz, 16-bit stereo WAV bytes.
"""

import io
import math
import random
import wave

FILE_NAME = "teempo_150.mp3"
RATE = 44100
BPM = 150
BEAT = 60.0 / BPM                     # 0.4 s
BARS = 16
LENGTH = int(round(BARS * 4 * BEAT * RATE))  # samples in the loop (25.6 s)

# Two bars per chord. Pad voicings (MIDI notes), bass root, bass fifth.
CHORDS = [
    ([57, 61, 62, 66], 38, 45),  # Dmaj7
    ([57, 59, 62, 66], 35, 42),  # Bm7
    ([55, 59, 62, 66], 43, 38),  # Gmaj7
    ([57, 59, 61, 64], 45, 40),  # Aadd9
    ([55, 59, 62, 64], 40, 47),  # Em7
    ([57, 61, 64, 66], 42, 37),  # F#m7
    ([55, 59, 62, 66], 43, 38),  # Gmaj7
    ([55, 57, 62, 64], 45, 40),  # A7sus4
]

# Bell melody over bars 9..16: (bar, beat, MIDI note, length in beats).
MELODY = [
    (8, 0, 71, 2), (8, 2, 74, 2), (9, 0, 76, 3), (9, 3, 74, 1),
    (10, 0, 73, 2), (10, 2, 69, 2), (11, 0, 73, 3), (11, 3, 71, 1),
    (12, 0, 71, 2), (12, 2, 74, 2), (13, 0, 78, 3), (13, 3, 76, 1),
    (14, 0, 74, 2), (14, 2, 76, 1), (14, 3, 69, 1), (15, 0, 74, 4),
]


def frequency(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def seconds_to_samples(t):
    return int(round(t * RATE))


class Bus:
    """A stereo loop buffer that sounds are added into circularly."""

    def __init__(self):
        self.left = [0.0] * LENGTH
        self.right = [0.0] * LENGTH

    def add(self, start, samples, gain_left, gain_right):
        left, right = self.left, self.right
        n = LENGTH
        i = start % n
        for s in samples:
            left[i] += s * gain_left
            right[i] += s * gain_right
            i += 1
            if i == n:
                i = 0


def _pan(position):
    """Equal-power gains for a position in -1 (left) .. 1 (right)."""
    angle = (position + 1.0) * math.pi / 4.0
    return math.cos(angle), math.sin(angle)


def _wavetable(harmonics, size=4096):
    table = [0.0] * (size + 1)
    for n, amp in harmonics:
        for i in range(size):
            table[i] += amp * math.sin(2.0 * math.pi * n * i / size)
    peak = max(abs(v) for v in table)
    table = [v / peak for v in table]
    table[size] = table[0]
    return table


def _table_tone(table, freq, count, envelope):
    size = len(table) - 1
    step = freq * size / RATE
    phase = 0.0
    out = [0.0] * count
    for i in range(count):
        k = int(phase)
        f = phase - k
        out[i] = (table[k] + (table[k + 1] - table[k]) * f) * envelope(i)
        phase += step
        if phase >= size:
            phase -= size
    return out


def _pad(bus):
    table = _wavetable([(n, 1.0 / n ** 1.7) for n in range(1, 9)])
    chord_len = seconds_to_samples(8 * BEAT)
    attack, release = seconds_to_samples(0.9), seconds_to_samples(1.4)
    total = chord_len + release

    def envelope(i):
        if i < attack:
            x = i / attack
            return x * x * (3.0 - 2.0 * x)
        if i < chord_len:
            return 1.0
        x = (i - chord_len) / release
        return (1.0 - x) ** 2

    for c, (notes, _, _) in enumerate(CHORDS):
        for j, note in enumerate(notes):
            for detune, position in ((-0.0029, -0.55), (0.0029, 0.55)):
                tone = _table_tone(table, frequency(note) * (1.0 + detune), total, envelope)
                gl, gr = _pan(position * (0.6 + 0.4 * (j % 2)))
                bus.add(c * chord_len, tone, gl * 0.045, gr * 0.045)


def _fade_tail(samples, seconds):
    """Bring the end of a sound smoothly to zero so that cutting it off makes no click."""
    n = min(len(samples), seconds_to_samples(seconds))
    start = len(samples) - n
    for i in range(n):
        samples[start + i] *= 0.5 + 0.5 * math.cos(math.pi * (i + 1) / n)
    return samples


def _pluck(freq, count, decay):
    out = [0.0] * count
    w = 2.0 * math.pi * freq / RATE
    attack = seconds_to_samples(0.004)
    for i in range(count):
        env = math.exp(-i / (decay * RATE)) * (i / attack if i < attack else 1.0)
        x = w * i
        out[i] = (math.sin(x) + 0.28 * math.sin(2.0 * x) * math.exp(-i / (0.08 * RATE))
                  + 0.08 * math.sin(3.0 * x)) * env
    return _fade_tail(out, 0.15)


def _arpeggio(bus):
    eighth = seconds_to_samples(BEAT / 2)
    patterns = ([0, 2, 1, 3, 0, 2, 1, 3], [0, 1, 2, 3, 2, 3, 1, 2])
    length = seconds_to_samples(1.3)
    cache = {}
    for bar in range(BARS):
        notes = CHORDS[bar // 2][0]
        pattern = patterns[0 if bar < 8 else 1]
        for step, index in enumerate(pattern):
            note = notes[index] + 12
            if bar >= 8 and step == 7:
                note += 12
            if note not in cache:
                cache[note] = _pluck(frequency(note), length, 0.22)
            accent = 1.0 if step in (0, 4) else 0.78
            gl, gr = _pan(-0.35 if step % 2 == 0 else 0.35)
            bus.add((bar * 8 + step) * eighth, cache[note], gl * 0.14 * accent, gr * 0.14 * accent)


def _bass(bus):
    beat = seconds_to_samples(BEAT)

    def tone(freq, beats):
        count = seconds_to_samples(beats * BEAT + 0.15)
        hold = seconds_to_samples(beats * BEAT - 0.03)
        w = 2.0 * math.pi * freq / RATE
        out = [0.0] * count
        for i in range(count):
            if i < 200:
                env = i / 200.0
            elif i < hold:
                env = 0.75 + 0.25 * math.exp(-(i - 200) / (0.2 * RATE))
            else:
                env = 0.75 * math.exp(-(i - hold) / (0.03 * RATE))
            x = w * i
            out[i] = (math.sin(x) + 0.25 * math.sin(2.0 * x) + 0.06 * math.sin(3.0 * x)) * env
        return _fade_tail(out, 0.05)

    for bar in range(BARS):
        _, root, fifth = CHORDS[bar // 2]
        start = bar * 4 * beat
        for beat_pos, note, beats in ((0, root, 1.5), (1.5, root, 0.5), (2, fifth, 1), (3, root + 12, 1)):
            gain = 0.13 if beat_pos != 3 else 0.08
            bus.add(start + int(beat_pos * beat), tone(frequency(note), beats), gain, gain)


def _bells(bus):
    beat = seconds_to_samples(BEAT)
    for bar, pos, note, beats in MELODY:
        freq = frequency(note)
        count = seconds_to_samples(beats * BEAT + 3.0)
        out = [0.0] * count
        w = 2.0 * math.pi * freq / RATE
        for i in range(count):
            t = i / RATE
            x = w * i
            env = min(1.0, i / 90.0)
            out[i] = env * (math.sin(x) * math.exp(-t / 1.1) + 0.35 * math.sin(2.0 * x) * math.exp(-t / 0.5)
                            + 0.12 * math.sin(3.01 * x) * math.exp(-t / 0.25)
                            + 0.06 * math.sin(4.2 * x) * math.exp(-t / 0.1))
        gl, gr = _pan(0.15)
        bus.add((bar * 4 + pos) * beat, _fade_tail(out, 0.8), gl * 0.13, gr * 0.13)


def _drums(bus, rng):
    beat = seconds_to_samples(BEAT)
    kick_len = seconds_to_samples(0.35)
    kick = [0.0] * kick_len
    phase = 0.0
    for i in range(kick_len):
        t = i / RATE
        freq = 48.0 + 70.0 * math.exp(-t / 0.03)
        phase += 2.0 * math.pi * freq / RATE
        kick[i] = math.sin(phase) * math.exp(-t / 0.11) * min(1.0, i / 40.0)
    _fade_tail(kick, 0.08)
    shaker_len = seconds_to_samples(0.09)
    shakers = []
    for _ in range(4):
        noise = [rng.uniform(-1.0, 1.0) for _ in range(shaker_len + 1)]
        shakers.append([(noise[i + 1] - noise[i]) * 0.5 * math.exp(-i / (0.022 * RATE)) * min(1.0, i / 60.0)
                        for i in range(shaker_len)])
    for bar in range(BARS):
        for b in range(4):
            start = (bar * 4 + b) * beat
            if b in (0, 2):
                bus.add(start, kick, 0.18, 0.18)
            gain = 0.05 if b % 2 else 0.035
            bus.add(start + beat // 2, shakers[(bar + b) % 4], gain * 0.7, gain)


def _ping_pong(bus, delay_s, feedback, wet):
    """A ping-pong echo run twice around the loop, so its state has settled."""
    d = seconds_to_samples(delay_s)
    n = LENGTH
    dry_l, dry_r = bus.left, bus.right
    echo_l, echo_r = [0.0] * n, [0.0] * n
    for _ in range(2):
        for i in range(n):
            j = i - d  # negative indices wrap around the loop
            echo_l[i] = dry_r[j] * 0.5 + dry_l[j] * 0.2 + echo_r[j] * feedback
            echo_r[i] = dry_l[j] * 0.5 + dry_r[j] * 0.2 + echo_l[j] * feedback
    for i in range(n):
        dry_l[i] += echo_l[i] * wet
        dry_r[i] += echo_r[i] * wet


def _low_pass(bus, cutoff):
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)
    for channel in (bus.left, bus.right):
        y = 0.0
        for _ in range(2):  # the second pass starts from the state at the loop's end
            out = []
            for x in channel:
                y += a * (x - y)
                out.append(y)
        channel[:] = out


def render():
    """Left and right sample lists of the whole loop, peak about -1.4 dBFS."""
    rng = random.Random(150)
    pad, arp, rest = Bus(), Bus(), Bus()
    _pad(pad)
    _low_pass(pad, 2400.0)
    _arpeggio(arp)
    _bells(arp)
    _ping_pong(arp, 0.75 * BEAT, 0.38, 0.45)
    _bass(rest)
    _drums(rest, rng)
    left = [pad.left[i] + arp.left[i] + rest.left[i] for i in range(LENGTH)]
    right = [pad.right[i] + arp.right[i] + rest.right[i] for i in range(LENGTH)]
    # a gentle swell of the whole mix, four times per loop
    for i in range(LENGTH):
        k = 0.92 + 0.08 * math.sin(2.0 * math.pi * 4.0 * i / LENGTH)
        left[i] *= k
        right[i] *= k
    peak = max(max(abs(v) for v in left), max(abs(v) for v in right))
    scale = 0.85 / peak
    return [v * scale for v in left], [v * scale for v in right]


def render_wav():
    left, right = render()
    rng = random.Random(44100)
    frames = bytearray()
    for l, r in zip(left, right):
        for v in (l, r):
            dither = (rng.random() - rng.random()) / 32768.0
            s = int(round((v + dither) * 32767.0))
            s = -32768 if s < -32768 else 32767 if s > 32767 else s
            frames += (s & 0xFFFF).to_bytes(2, "little")
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))
    return out.getvalue()
