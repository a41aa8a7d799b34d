#!/usr/bin/env python3
"""Synthesises the game's sounds and music into content/resources/sounds as WAV files.

Every sound is made from oscillators, seeded noise and envelopes, so the set is reproducible byte
for byte: change a recipe, run the script again and commit the files. Effects are 22050 Hz mono
16-bit; the music loop is 11025 Hz mono 16-bit and loops seamlessly (whole cycles of every voice).
The engine hum loops too, and the game bends its pitch with the tank's speed.

Only the standard library is used (wave and struct write the files).
"""
import math
import os
import random
import struct
import sys
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "resources", "sounds")
RATE = 22050
MUSIC_RATE = 11025
TAU = 2.0 * math.pi


def write(name, samples, rate=RATE, peak=0.85):
    top = max(1e-9, max(abs(s) for s in samples))
    k = peak / top
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s * k)) * 32767))) for s in samples))


def n_of(seconds, rate=RATE):
    return int(seconds * rate)


def env(t, attack, decay):
    """A percussive envelope: linear attack, exponential decay (time constant `decay`)."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def lowpass(samples, cutoff, rate=RATE):
    a = 1.0 - math.exp(-TAU * cutoff / rate)
    y, out = 0.0, []
    for s in samples:
        y += a * (s - y)
        out.append(y)
    return out


def highpass(samples, cutoff, rate=RATE):
    low = lowpass(samples, cutoff, rate)
    return [s - l for s, l in zip(samples, low)]


def noise(count, seed):
    r = random.Random(seed)
    return [r.uniform(-1.0, 1.0) for _ in range(count)]


def mix(*tracks):
    length = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(length)]


def tone(freq, seconds, attack=0.005, decay=0.2, shape=math.sin, rate=RATE, glide=1.0):
    out, phase = [], 0.0
    count = n_of(seconds, rate)
    for i in range(count):
        t = i / rate
        f = freq * (glide ** (t / seconds))
        phase += TAU * f / rate
        out.append(shape(phase) * env(t, attack, decay))
    return out


def square(p):
    return 1.0 if math.sin(p) >= 0 else -1.0


def triangle(p):
    return 2.0 / math.pi * math.asin(math.sin(p))


# ---------------------------------------------------------------- effects

def engine_hum():
    # One second of whole cycles (30, 60, 90 Hz and a rumble), so the loop joins without a click.
    count = RATE
    rumble = lowpass(noise(count * 2, 11), 120)[count:]  # settled filter
    out = []
    for i in range(count):
        t = i / RATE
        firing = 0.55 * math.sin(TAU * 30 * t) + 0.35 * math.sin(TAU * 60 * t + 0.4) + 0.2 * triangle(TAU * 90 * t)
        pulse = 0.75 + 0.25 * math.sin(TAU * 10 * t)  # the cylinders' beat
        out.append(firing * pulse + 1.6 * rumble[i])
    # The rumble is noise: bend its tail onto its head so the seam is inaudible.
    fade = n_of(0.05)
    for i in range(fade):
        k = i / fade
        out[count - fade + i] = out[count - fade + i] * (1 - k) + out[i] * k
    write("engine_hum", out, peak=0.6)


def crate_crunch():
    count = n_of(0.38)
    grains = noise(count, 21)
    cracks = [0.0, 0.045, 0.09, 0.16, 0.23]
    out = []
    for i in range(count):
        t = i / RATE
        e = sum(env(t - c, 0.002, 0.025) if t >= c else 0.0 for c in cracks)
        out.append(grains[i] * e)
    body = lowpass(out, 1800)
    knock = tone(140, 0.25, 0.002, 0.06, glide=0.7)
    write("crate_crunch", mix(body, [0.5 * s for s in knock]))


def barrel_clang():
    seconds = 0.7
    partials = [(220, 1.0, 0.25), (367, 0.7, 0.18), (593, 0.5, 0.12), (871, 0.35, 0.08), (1240, 0.25, 0.05)]
    tracks = [[a * s for s in tone(f, seconds, 0.001, d)] for f, a, d in partials]
    hit = lowpass([s * env(i / RATE, 0.0005, 0.01) for i, s in enumerate(noise(n_of(0.05), 31))], 3000)
    write("barrel_clang", mix(*tracks, hit))


def fence_snap():
    count = n_of(0.26)
    crack = highpass([s * env(i / RATE, 0.0005, 0.012) for i, s in enumerate(noise(count, 41))], 900)
    splinter = lowpass([s * env(i / RATE - 0.03, 0.002, 0.05) if i / RATE > 0.03 else 0.0
                        for i, s in enumerate(noise(count, 42))], 2500)
    wood = tone(260, 0.2, 0.001, 0.04, glide=0.6)
    write("fence_snap", mix(crack, [0.6 * s for s in splinter], [0.5 * s for s in wood]))


def enemy_fall():
    voice = tone(320, 0.32, 0.01, 0.15, shape=triangle, glide=0.45)
    thud_at = n_of(0.3)
    thud = [0.0] * thud_at + tone(70, 0.25, 0.002, 0.07, glide=0.6)
    dust = [0.0] * thud_at + lowpass([s * env(i / RATE, 0.002, 0.06) for i, s in enumerate(noise(n_of(0.25), 51))],
                                     600)
    write("enemy_fall", mix([0.6 * s for s in voice], thud, dust))


def coin():
    a = tone(987.8, 0.09, 0.002, 0.05, shape=lambda p: 0.7 * math.sin(p) + 0.3 * square(p))
    b = [0.0] * n_of(0.07) + tone(1318.5, 0.22, 0.002, 0.08, shape=lambda p: 0.8 * math.sin(p) + 0.2 * square(p))
    write("coin", mix(a, b), peak=0.7)


def combo():
    """Two quick notes climbing a fifth over a soft square: the game plays it higher each step."""
    shape = lambda p: 0.6 * math.sin(p) + 0.4 * square(p)
    a = tone(659.3, 0.08, 0.002, 0.05, shape=shape)
    b = [0.0] * n_of(0.06) + tone(987.8, 0.2, 0.002, 0.09, shape=shape, glide=1.06)
    write("combo", mix(a, b), peak=0.8)


def slowmo_whoosh():
    count = n_of(0.85)
    source = noise(count, 61)
    out, y, band = [], 0.0, 0.0
    for i, s in enumerate(source):
        t = i / count
        cutoff = 2600 * (1 - t) ** 2 + 150  # sweeps down: time slowing
        a = 1.0 - math.exp(-TAU * cutoff / RATE)
        y += a * (s - y)
        band += a * (y - band)
        out.append((y - band) * math.sin(math.pi * t) ** 0.7)
    low = tone(180, 0.85, 0.2, 0.5, glide=0.4)
    write("slowmo_whoosh", mix(out, [0.25 * s for s in low]))


def chime(name, freqs):
    tracks = []
    for k, f in enumerate(freqs):
        lead = [0.0] * n_of(0.06 * k)
        bell = mix(tone(f, 0.55, 0.003, 0.22), [0.3 * s for s in tone(f * 2.01, 0.4, 0.003, 0.1)])
        tracks.append(lead + bell)
    write(name, mix(*tracks), peak=0.75)


def ui_click():
    click = tone(1800, 0.04, 0.0005, 0.006, shape=square)
    body = tone(600, 0.04, 0.0005, 0.01)
    write("ui_click", mix([0.4 * s for s in click], body), peak=0.6)


def roulette_tick():
    tick = highpass([s * env(i / RATE, 0.0003, 0.004) for i, s in enumerate(noise(n_of(0.035), 71))], 2000)
    write("roulette_tick", mix(tick, [0.6 * s for s in tone(2400, 0.035, 0.0005, 0.006)]), peak=0.6)


def chest_open():
    count = n_of(0.35)
    creak = []
    phase = 0.0
    for i in range(count):
        t = i / RATE
        f = 180 + 90 * math.sin(TAU * 3 * t) + 60 * t / 0.35
        phase += TAU * f / RATE
        creak.append(square(phase) * 0.3 * math.sin(math.pi * t / 0.35))
    creak = lowpass(creak, 1200)
    sparkle = [0.0] * n_of(0.3)
    for k, f in enumerate([1568, 1976, 2349, 3136]):
        sparkle = mix(sparkle, [0.0] * n_of(0.3 + 0.05 * k) + [0.4 * s for s in tone(f, 0.3, 0.002, 0.09)])
    write("chest_open", mix(creak, sparkle))


def gift_fanfare():
    notes = [(523.3, 0.0), (659.3, 0.12), (784.0, 0.24), (1046.5, 0.36)]
    brass = lambda p: 0.6 * math.sin(p) + 0.25 * math.sin(2 * p) + 0.15 * math.sin(3 * p)
    tracks = [[0.0] * n_of(at) + tone(f, 0.25 if at < 0.3 else 0.8, 0.01, 0.12 if at < 0.3 else 0.4, shape=brass)
              for f, at in notes]
    chord = [0.0] * n_of(0.36) + mix(*[[0.3 * s for s in tone(f, 0.8, 0.02, 0.4, shape=brass)]
                                       for f in (523.3, 659.3, 784.0)])
    write("gift_fanfare", mix(*tracks, chord), peak=0.8)


# ---------------------------------------------------------------- music

def music_loop():
    # 8 s at 120 bpm: four bars of C - Am - F - G, bass on the beats and a plucked arpeggio on the
    # eighths. Every note starts and ends inside the loop, so the loop joins without a gap.
    rate = MUSIC_RATE
    beat = 0.5
    bars = [(261.63, (261.63, 329.63, 392.0)), (220.0, (220.0, 261.63, 329.63)),
            (174.61, (174.61, 220.0, 261.63)), (196.0, (196.0, 246.94, 293.66))]
    total = n_of(beat * 16, rate)
    out = [0.0] * total

    def add(at_seconds, samples, gain):
        start = n_of(at_seconds, rate)
        for i, s in enumerate(samples):
            if start + i < total:
                out[start + i] += gain * s

    for b, (root, chord) in enumerate(bars):
        for q in range(4):
            add((b * 4 + q) * beat, tone(root / 2, beat * 0.95, 0.01, 0.25, shape=triangle, rate=rate), 0.5)
        for e in range(8):
            f = chord[[0, 1, 2, 1, 0, 2, 1, 2][e]] * 2
            add((b * 4 + e * 0.5) * beat, tone(f, beat * 0.48, 0.003, 0.09, rate=rate), 0.25)
        if b % 2 == 1:
            add((b * 4 + 3) * beat, tone(chord[2] * 4, beat * 0.9, 0.005, 0.2, rate=rate), 0.12)
    write("music_loop", out, rate=rate, peak=0.6)


def main():
    os.makedirs(OUT, exist_ok=True)
    for make in (engine_hum, crate_crunch, barrel_clang, fence_snap, enemy_fall, coin, combo, slowmo_whoosh, ui_click,
                 roulette_tick, chest_open, gift_fanfare, music_loop):
        make()
    chime("star_1", [1046.5])
    chime("star_2", [1174.7, 1568.0])
    chime("star_3", [1318.5, 1568.0, 2093.0])
    total = sum(os.path.getsize(os.path.join(OUT, f)) for f in os.listdir(OUT) if f.endswith(".wav"))
    print("make_sounds: %d files, %.0f KB in %s" % (len(os.listdir(OUT)), total / 1024, OUT), file=sys.stderr)


if __name__ == "__main__":
    main()
