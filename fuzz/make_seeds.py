#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

    python3 fuzz/make_seeds.py [SURVEYX_BINARY]

The seeds are committed; run this again only when a target's input format
changes. The targets that call routines read their input from the front a
few bytes a decision (fuzz::Reader in fuzz/fuzz_values.h); the encoders here
write the same format. With the surveyx binary given, the preview seeds
include the beginnings of real chart print streams.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def write(target, name, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# --- fuzz::Reader encodings -------------------------------------------------

def u8(v):
    return bytes([v & 0xFF])


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def number_i16(v):
    """fuzz::number, case 1: a 16-bit whole number."""
    return u8(1) + struct.pack("<h", v)


def number_fraction(whole, fraction_256, minus=False):
    """fuzz::number, case 2: whole +- fraction/256."""
    return u8(2) + struct.pack("<h", whole) + u8(fraction_256) + u8(1 if minus else 0)


def number_double(v):
    """fuzz::number, case 4: any double."""
    return u8(4) + struct.pack("<d", v)


def text(s, wide=False):
    b = s if isinstance(s, bytes) else s.encode("latin-1")
    return (u16(len(b)) if wide else u8(len(b))) + b


# --- X_SCREEN ---------------------------------------------------------------

def pack_plane(plane):
    """Run-length packs one plane: repeats of 3 or more, literals otherwise."""
    out = bytearray()
    i = 0
    literal = bytearray()

    def flush():
        nonlocal literal
        while literal:
            chunk = literal[:127]
            out.append(len(chunk))
            out.extend(chunk)
            literal = literal[127:]

    while i < len(plane):
        j = i
        while j < len(plane) and plane[j] == plane[i] and j - i < 128:
            j += 1
        if j - i >= 3:
            flush()
            out.append((256 - (j - i)) & 0xFF)
            out.append(plane[i])
            i = j
        else:
            literal.append(plane[i])
            i += 1
    flush()
    return bytes(out)


def pack_screen(chars, attrs):
    return pack_plane(chars) + pack_plane(attrs)


def form_screen(rows, columns, title):
    """A double-line box with a title, as the application stores its forms."""
    chars = bytearray(b" " * (rows * columns))
    attrs = bytearray([0x1F] * (rows * columns))
    for r in range(rows):
        for c in range(columns):
            k = r * columns + c
            top, bottom, left, right = r == 0, r == rows - 1, c == 0, c == columns - 1
            if (top or bottom) and (left or right):
                chars[k] = {(1, 1): 0xC9, (1, 0): 0xBB, (0, 1): 0xC8, (0, 0): 0xBC}[(int(top), int(left))]
            elif top or bottom:
                chars[k] = 0xCD
            elif left or right:
                chars[k] = 0xBA
            if top or bottom or left or right:
                attrs[k] = 0x1B
    for i, ch in enumerate(title.encode("latin-1")):
        if 2 + i < columns - 1 and rows > 2:
            chars[columns + 2 + i] = ch
            attrs[columns + 2 + i] = 0x1E
    return bytes(chars), bytes(attrs)


def x_screen_seed(rows, columns, packed, length=None):
    # rows and columns: choice 2, a value -2 to 90 (byte = n + 2); the
    # packed length: the text's own (kind 0) or a given one (kind 2).
    head = u8(2) + u8(rows + 2) + u8(2) + u8(columns + 2)
    if length is None:
        head += u8(0) + u8(3) + u16(0)
    else:
        head += u8(2) + u8(3) + u16(length)
    return head + u8(2) + packed


def x_screen_seeds():
    write("x_screen_fuzz", "example.bin", x_screen_seed(1, 2, bytes([0x02, 0x41, 0x42, 0xFE, 0x07])))
    chars, attrs = form_screen(8, 40, "Customer survey 1994")
    write("x_screen_fuzz", "form_8x40.bin", x_screen_seed(8, 40, pack_screen(chars, attrs)))
    chars, attrs = form_screen(25, 80, "Questionnaire")
    write("x_screen_fuzz", "screen_25x80.bin", x_screen_seed(25, 80, pack_screen(chars, attrs)))
    # 0x80 (128 cells), 0xFF (one), 0x00 (an empty run), then the attribute
    # plane filled twice over, and a count byte at the very end.
    odd = bytes([0x80, 0x41, 0xFF, 0x42, 0x00, 0x99, 0x7F]) + bytes(range(1, 128)) + bytes([0x80, 0x07, 0x80, 0x70, 0x05])
    write("x_screen_fuzz", "odd_runs.bin", x_screen_seed(4, 64, odd))
    # A literal that runs past its plane and the data; a packed length past
    # the text.
    write("x_screen_fuzz", "past_the_end.bin", x_screen_seed(2, 3, bytes([0x7F, 1, 2, 3]), length=200))


# --- X_REWORD ---------------------------------------------------------------

def x_reword_seeds():
    texts = [
        b"Would you tell me what you think of me ?",
        b"Give me a call and let me know.",
        b" me me ",
        b"Me, me. You and me",
        b" you you you me me me ",
        b"a me\x00 me b",
    ]
    for k, t in enumerate(texts):
        write("x_reword_fuzz", "text%d.bin" % k, u8(4) + t)


# --- CFUNCZ -----------------------------------------------------------------

# The start set-ups of the CFUNCZ target, in its order.
SETUPS = ["mda", "cga1", "cga2", "cga3", "ega-mono7", "ega-colour1", "ega-colour2", "ega-colour3",
          "ega-enh1", "ega-enh2", "ega-enh3", "vga1", "vga2", "vga3", "vga7", "mcga1", "mcga2", "mcga3",
          "hercules"]

KNOWN = [0, 1, 2, 3, 4, 5, 11, 21, 22, 23, 24, 25, 31, 41, 51, 61,
         0, 0, 3, 61, 11, 11, 21, 31, 6, 10, 12, 20, 26, 30, 62, -1]

# Fetch kinds by code and position: i integer, t text, f flag.
KINDS = {4: {2: "t"}, 11: {13: "f"}, 21: {5: "t"}, 24: {4: "t", 5: "t"}, 25: {3: "t"}, 31: {4: "t"}}

PRINT_TARGETS = {"printer": 0, "file": 1, "directory": 2, "missing": 3, "empty": 4, "full": 5}


def command(code, *args, target=None):
    """One CFUNCZ call: args are ints, strs or bools by position 2, 3, ..."""
    out = u8(1)  # not a key typed ahead
    out += u8(1 + len(args))  # parameter count, code included
    out += u8(2) + u8(KNOWN.index(code))
    for position, a in enumerate(args, start=2):
        out += u8(2)  # a parameter of the position's own kind
        kind = KINDS.get(code, {}).get(position, "i")
        if kind == "t":
            out += text(a)
        elif kind == "f":
            out += u8(1 if a else 0)
        else:
            out += number_i16(a)
    if code == 31:
        out += u8(PRINT_TARGETS[target or "printer"])
        if (target or "printer") == "printer":
            out += text("")
    return out


def key():
    return u8(0)


def chart_commands():
    return b"".join([
        command(0, 0),
        command(21, 0, 2, 15, "Patient survey"),
        command(1, 3, 0),
        command(2, 3),
        command(25, 0, "Very good"),
        command(25, 8, "Very poor"),
        command(4, "Care", 1),
        command(4, "W", 2),
        command(11, 1, 441, 418, 402, 405, 410, 399, 40, 30, 20, 4, False),
        command(11, 2, 287, 315, 333, 342, 330, 325, 40, 30, 20, 4, False),
        command(11, 3, 50, 75, 100, 0, 0, 0, 0, 0, 0, 0, True),
        command(23, 3, 14),
        command(24, 1, 0, "Ward 4", "n = 112", 15, 7),
        command(22, 7, 54, 1),
        command(22, 9, 54, 2),
        command(22, 11, 54, 3),
    ])


def cfuncz_seeds():
    chart = chart_commands()
    for setup in ["vga3", "ega-enh3", "ega-mono7", "cga3", "mcga3", "hercules", "vga7", "mda"]:
        seed = u8(SETUPS.index(setup)) + chart + command(31, 0, 1, " ") + command(3)
        write("cfuncz_fuzz", "chart_%s.bin" % setup, seed)
    # Both print modes and the file targets; a key waited for; after
    # CHART_CLOSE the print reads every pixel as lit.
    write("cfuncz_fuzz", "print_targets.bin", u8(SETUPS.index("vga3")) + chart +
          command(31, 2, 0, " ") + command(31, 0, 2, "x", target="file") +
          command(31, 0, 1, "x", target="directory") + command(31, 0, 1, "x", target="missing") +
          key() + command(41) + command(61) + command(31, 0, 1, " "))
    # Drawing and printing before any CHART_OPEN, far outside the screen.
    write("cfuncz_fuzz", "before_open.bin", u8(SETUPS.index("vga3")) +
          command(1, 32767, 0) + command(5, -32768, -32768, 32767, 32767, 9) +
          command(11, 1, 32767, -32768, 1, 0, 0, 0, 0, 0, 0, 0, False) + command(22, 5, 5, 7) +
          command(31, 0, 1, " ") + command(31, 2, 1, " ") + command(0) + command(22, 5, 5, 0))


# --- scripts ----------------------------------------------------------------

def script_seeds():
    examples = os.path.join(ROOT, "examples")
    for name in sorted(os.listdir(examples)):
        if name.endswith(".prg"):
            shutil.copyfile(os.path.join(examples, name), os.path.join(CORPUS, "script_parser_fuzz", name))
    write("script_parser_fuzz", "text_print.prg",
          b"SET PRINTER ON\nSET CONSOLE OFF\n?? CHR(27) + 'E' + CHR(218) + 'x'\n? PROW(), PCOL()\n?\n??\n"
          b"SET PRINTER TO report ADDITIVE\n? 'a', 1\nSET PRINTER TO ('b' + '.txt')\nEJECT\nSET PRINTER TO\n"
          b"SET CONSOLE ON\nSET PRINTER OFF\nr := CFUNCZ(31, 1, 0, ' ')\n")


# --- printer streams --------------------------------------------------------

def preview_seeds(surveyx):
    esc = b"\x1b"
    write("preview_fuzz", "escp_passes.bin",
          esc + b"@" + esc + b"3\x18" + b"\r" + esc + b"3\x18\n" + esc + b"Y\x04\x00\x81\x42\x24\x18" +
          b"\r" + esc + b"*\x03\x02\x00\xff\x01" + esc + b"J\x10" + esc + b"K\x01\x00\x80" + b"text\r\n\x0c")
    write("preview_fuzz", "escp_modes.bin",
          esc + b"A\x0c" + esc + b"$\x10\x00" + esc + b"\\\xf0\xff" + esc + b"?K\x03" + esc + b"K\x02\x00\x01\x02" +
          esc + b"(U\x01\x00\x0a" + esc + b"B\x08\x10\x00" + esc + b"C\x00\x0b" + b"\x0c")
    write("preview_fuzz", "pcl_raster.bin",
          esc + b"E" + esc + b"*t75R" + esc + b"*r0A" + esc + b"*b2W\xf0\x0f" + esc + b"*b0W" +
          esc + b"*b3W\x80\x00\x01" + esc + b"*rB" + b"\n\x0c")
    write("preview_fuzz", "pcl_compressed.bin",
          esc + b"%-12345X" + esc + b"E" + esc + b"&l0O" + esc + b"*t300R" + esc + b"*r1A" + esc + b"*b1M" +
          esc + b"*b4W\xfd\xaa\x01\x55" + esc + b"*b2m4W\x02\xff\xaa\xbb" + esc + b"*y10Y" + esc + b"*rC" + esc + b"E")
    preview_text_seeds()
    preview_page_seeds()
    if not surveyx:
        return
    # The beginnings of the chart print's own streams: a few blank passes,
    # then passes of picture data.
    with tempfile.TemporaryDirectory() as tmp:
        jobs = {"escp_120.prn": "0, 1", "escp_240.prn": "0, 2", "pcl.prn": "2, 0"}
        for name, args in jobs.items():
            script = os.path.join(tmp, name + ".prg")
            with open(script, "w") as f:
                f.write("CFUNCZ(0)\nCFUNCZ(1, 3, 0)\nCFUNCZ(11, 1, 441, 418, 402, 405, 410, 399, 40, 30, 20, 4, .F.)\n"
                        "CFUNCZ(31, %s, \" \")\n" % args)
            printer = os.path.join(tmp, name)
            subprocess.run([surveyx, "run", script, "--adapter", "cga", "--printer", printer], check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(printer, "rb") as f:
                stream = f.read()
            write("preview_fuzz", "chart_" + name, stream[:6000] + b"\n\x0c")


def preview_text_seeds():
    """Pages of text in both languages, with the commands that set the type."""
    esc = b"\x1b"
    box = bytes([0xC9]) + b"\xcd" * 6 + bytes([0xBB]) + b"\r\n" + bytes([0xBA]) + b" Text " + bytes([0xBA]) + b"\r\n"
    write("preview_fuzz", "escp_text.bin",
          esc + b"@" + esc + b"E" + esc + b"W1" + b"Heading" + esc + b"W0" + esc + b"F\r\n" + box +
          esc + b"M" + b"elite" + esc + b"P" + b"\x0f" + b"condensed" + b"\x12" + b"\x0e" + b"wide\x14" +
          esc + b"4" + esc + b"-1" + b"italic" + esc + b"-0" + esc + b"5" + esc + b"G" + b"double" + esc + b"H" +
          esc + b"S\x00" + b"2" + esc + b"T" + esc + b"!\x2d" + b"master" + esc + b"!\x00" + esc + b"t\x00" +
          b"\xc1\xc2" + esc + b"t\x01" + esc + b"R\x02" + b"[]{}" + esc + b"R\x00" + b"\tA\bB" +
          esc + b"D\x05\x0a\x00" + b"\tC" + esc + b"B\x02\x00" + b"\x0b" + esc + b"l\x05" + esc + b"Q\x20" +
          b"margins" + esc + b"C\x10" + esc + b"C\x00\x05" + esc + b"0" + esc + b"1" + esc + b"2" + b"\r\n\x0c")
    write("preview_fuzz", "pcl_text.bin",
          esc + b"E" + esc + b"(10U" + esc + b"(s0p10h12v0s0b3T" + esc + b"&l1E" + esc + b"&a2R" + esc +
          b"(s3B" + b"Heading" + esc + b"(s0B\r\n" + box + esc + b"(s16.67h8.5v0T" + b"line printer\r\n" +
          esc + b"(8U" + b"\xc5\xd8" + esc + b"(0N" + b"\xc4" + esc + b"&dD" + b"under" + esc + b"&d@" +
          esc + b"&k6H" + esc + b"&l8D" + esc + b"&l4C" + esc + b"&a10L" + esc + b"&a70M" + esc + b"&a3C" +
          esc + b"&a+720H" + esc + b"&a720V" + esc + b"*p300x900Y" + b"pos" + esc + b"*c600a30b0P" +
          esc + b"*c100a100b20g2P" + esc + b"*c150h150v3g3P" + esc + b"&k3G" + b"\r\b\t" + esc + b"9" +
          esc + b"&p3X" + b"\x01\x1b\x0d" + esc + b"&l3a1O" + b"legal" + esc + b"%0B" + b"IN;PD;" + esc +
          b"%0A" + esc + b"&l1F" + esc + b"&l0L" + b"\r\n\x0c")
    header = bytearray(64)
    header[1] = 64
    header[3] = 1
    header[17] = 80
    glyph = bytes([4, 0, 14, 1, 0, 0, 0, 0, 0, 3, 0, 10, 0, 3, 0, 80]) + bytes([0xFF, 0xC0]) * 3
    write("preview_fuzz", "pcl_font.bin",
          esc + b"E" + esc + b"*c7D" + esc + b")s64W" + bytes(header) + esc + b"*c65E" + esc + b"(s%dW" % len(glyph) +
          glyph + esc + b"(7X" + b"AAB" + esc + b"*c3F" + b"A" + esc + b"(3@" + b"back" + esc + b"%-12345X" +
          b"@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;0" + esc + b"%-12345X" + b"\x0c")


def preview_page_seeds():
    """PCL's page as the printer keeps it, patterns, and a report of many
    pages."""
    esc = b"\x1b"
    write("preview_fuzz", "pcl_page.bin",
          esc + b"E" + esc + b"&l0E" + b"top\r\n" + esc + b"&l26A" + b"reset by size\r\n" + esc + b"&l2a0E" +
          b"again\r\n" + esc + b"&l1O" + b"turned\r\n" + esc + b"&l1O" + esc + b"&l3O" + esc + b"&l5F" +
          b"1\n2\n3\n4\n5\n6\n" + esc + b"&l0L" + esc + b"&l0F" + b"\n" * 70 + b"no skip" + esc + b"&l1L" +
          esc + b"&l48D" + b"\n" * 5 + esc + b"&l0D" + b"\n" + esc + b"&l9A" + esc + b"&a99999R" + b"low\n" +
          esc + b"*p-40Y" + b"up" + esc + b"E")
    shades = b"".join(esc + b"*p%dx%dY" % (100 + i * 150, 300) + esc + b"*c120a120b%dg2P" % level
                      for i, level in enumerate((1, 3, 11, 21, 36, 56, 81, 100)))
    hatches = b"".join(esc + b"&a%dP" % d + esc + b"*p300x300Y" + esc + b"*c200a100b%dg3P" % (1 + i % 6) +
                       esc + b"*c50a20b0P" + b"dir"
                       for i, d in enumerate((0, 90, 180, 270, 90, 270)))
    write("preview_fuzz", "pcl_patterns.bin", esc + b"E" + shades + hatches + esc + b"&a0P" + b"\x0c")
    report = b"".join(b"Branch  %3d line %2d Team 4.12\r\n" % (p, l) for p in range(3) for l in range(62))
    write("preview_fuzz", "pcl_report.bin", esc + b"E" + esc + b"&l2A" + report + b"\x0c" + esc + b"E")
    # The print model: the current pattern of each kind (a user-defined one
    # among them, one deleted), both transparency modes, raster operations
    # on letters, rules, filled areas and raster, and pixel placement.
    ell = bytes([0, 0, 1, 0, 0, 8, 0, 8]) + b"\xff" + b"\x80" * 7
    model = (esc + b"*c600a300b0P" + esc + b"*v1n1o1T" + b"white" + esc + b"*c40g2T" + esc + b"*v2T" + b"shade" +
             esc + b"*c5G" + esc + b"*v3T" + b"hatch" + esc + b"*c9G" + esc + b"*c%dW" % len(ell) + ell +
             esc + b"*v4T" + b"user" + esc + b"*c2Q" + b"gone" + esc + b"*l51O" + b"inverted" + esc + b"*v0N" +
             esc + b"*l90O" + esc + b"*c100a100b5P" + esc + b"*c1P" + esc + b"*l255o1R" + esc + b"*c25g2P" +
             esc + b"*l-1O" + esc + b"*l300O" + esc + b"*v7T" + esc + b"*v2N" + esc + b"*l0R" +
             esc + b"&a90P" + b"turned" + esc + b"*r0A" + esc + b"*b2W\xf0\x0f" + esc + b"*rB")
    write("preview_fuzz", "pcl_print_model.bin", esc + b"E" + model + b"\x0c" + esc + b"E")


def hpgl_seeds():
    """HP-GL/2 in PCL jobs, a seed for each command group."""
    esc = b"\x1b"

    def job(body, pcl=b""):
        return esc + b"E" + pcl + esc + b"%0B" + body + esc + b"%0A" + b"\x0c"

    def pe(v):
        n = -v * 2 + 1 if v < 0 else v * 2
        out = b""
        while n >= 64:
            out += bytes([63 + n % 64])
            n //= 64
        return out + bytes([191 + n])

    write("preview_fuzz", "hpgl_config.bin",
          job(b"IN;DF;IP0,0,4000,4000;IR10,10,90,90;SC0,100,0,100;SC0,1,0,1,2;SC-10,10,-10,10,1,25,75;"
              b"IW10,10,90,90;RO90;PU10,10;PD90,90;RO180;IW;SC;BP1,\"title\";PG;"))
    write("preview_fuzz", "hpgl_vector.bin",
          job(b"IN;SP1;PA1000,1000;PD2000,1000,2000,2000;PU;PR100,100;PD-100,0,0,-100;PA;PU3000 3000 PD4000 4000;"
              b"PE<=" + pe(1000) + pe(1000) + pe(500) + pe(-500) + b">" + pe(2) + pe(400) + pe(400) + b"7" +
              b":" + pe(2) + b";pd1,1;"))
    write("preview_fuzz", "hpgl_polygon.bin",
          job(b"IN;SP1;PU1000,1000;PM0;PD2000,1000,1500,2000;PM1;PU1200,1100;PD1300,1100,1250,1200;PM1;CI100;PM2;"
              b"FP;FP1;EP;RA3000,2000;RR-500,-500;EA3000,3000;ER100,100;WG500,30,120;EW500,0,360,10;CI300,15;"))
    write("preview_fuzz", "hpgl_lines_fills.bin",
          job(b"IN;NP4;SP2;PW0.7;PW1,3;WU1;PW0.5;WU0;LT4,5,1;PD100,100;LT-3;PD200,0;LT;LT99;LA1,4,2,4,3,8;LA;"
              b"FT3,50,30;RA500,500;FT4,80;RR100,100;FT10,35;RA900,900;FT21,5;RA1000,1000;"
              b"RF1,4,4,1,0,0,1,0,1,1,0,0,1,1,0,1,0,0,1;FT11,1;RR200,200;RF;TR0;TR;PC1,0,0,0;CT1;SP0;PD0,0;SP9;"))
    write("preview_fuzz", "hpgl_arcs.bin",
          job(b"IN;SP1;PU2000,2000;PD;AA1500,1500,90;AA1500,1500,-270,10;AR100,0,45;AT2500,2500,3000,2000;"
              b"RT100,100,200,0,2;AT1,1,2,2;PU;AA0,0,30;"))
    write("preview_fuzz", "hpgl_label.bin",
          job(b"IN;SP1;PU1000,1000;LBHello\x03DT#,1;LBAB\rC\nD\x08E#DT;SI0.3,0.4;DI0,1;LBup\x03DR1,1;SR;"
              b"LO5;LBmid\x03LO19;LB19\x03LO21;SD1,21,2,1,4,12,5,1,6,3,7,4148;AD2,0,3,16;SA;LBalt\x0eso\x0f\x03SS;"
              b"CP2,1;CP;LB\x03"))
    write("preview_fuzz", "hpgl_label_paths.bin",
          job(b"IN;SP1;PU1000,1000;DV1;LO3;LBdown\x0eDN\x0f\x03DV2,1;LO7;LBleft\x03DV3;LO15;LBup\nUP\x03DV9;DV;"
              b"ES2,0.5;LBwide\x03ES-1;ES;SD1,269,2,1,4,20,7,4148;DT!;TD1;LB\x00\x01\x1b\x0a\x0e!TD;DT\x03;"
              b"LB\x1b\x1c\x10\n\xff\x03TD0;LB\x1bE\x03"))
    write("preview_fuzz", "hpgl_mc.bin",
          job(b"IN;SP1;PU1000,1000;RA2000,2000;MC1,90;RA3000,3000;PD4000,4000;MC1;MC1,300;MC0;MC1,240;TR0;"
              b"RF1,2,2,1,0,0,1;FT11,1;RA500,500;MC1,90;RR100,100;MC;"))
    write("preview_fuzz", "hpgl_frame.bin",
          job(b"IN;SP1;PU0,0;PD4064,4064;" + esc + b"*p100Y" + b"PD0,4064;",
              esc + b"*p300x300Y" + esc + b"*c0T" + esc + b"*c1440x2160Y" + esc + b"*c4k6L" + esc + b"&l1O") +
          esc + b"*p10x10Y" + esc + b"%1B" + b"PR100,0;PD;CI50;" + esc + b"%1A" + b"text" + esc + b"%0B" +
          b"CO\"comment\"MC1,90;SV1;BLlabel\x03PD10,10" + esc + b"E" + esc + b"%0BPE<")
    # Pens, colours and patterns: PCL's palette and user-defined patterns
    # (formats 0, 1 and 20, one cut short), then the pens and fills that
    # take them.
    def pattern(pid, data):
        return esc + b"*c%dG" % pid + esc + b"*c%dW" % len(data) + data
    patterns = (pattern(1, bytes([0, 0, 1, 0, 0, 8, 0, 8]) + bytes([0xFF, 0x81] * 4)) +
                pattern(2, bytes([20, 0, 1, 0, 0, 4, 0, 12, 0, 100, 0, 150]) + bytes([0xF0, 0x0F] * 3)) +
                pattern(3, bytes([1, 0, 8, 0, 0, 2, 0, 2, 1, 2, 3, 0])) +
                pattern(4, bytes([0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1])) +
                pattern(5, bytes([0, 0, 1, 0])))
    write("preview_fuzz", "hpgl_pens.bin",
          job(b"IN;NP16;PC2,0,128,255;CR0,100,0,100,0,100;PC3,50,0,0;CR;PC4;SP2;PW1;PD1000,1000;SP9;PD0,1000;"
              b"TR0;SP0;RA500,500;PC0,255,0,0;PD0,0;TR1;PC;NP2;SP3;PD100,100;NP;AC100,100;SV1,30;PD900,900;"
              b"SV21,5;PD0,0;SV2,1;RF1,2,2,2,0,0,3;PD500,0;SV22,1;PD0,500;SV22,99;PD1,1;SV;AC;FT22,2;RA800,800;"
              b"FT22,3;RR100,100;FT22,7;RA0,0;FT11,1;TR0;RA300,300;",
              esc + b"*r3U" + esc + b"*r-3U" + esc + b"*r1U" + esc + b"*v6W" + bytes([0, 1, 2, 8, 8, 8]) +
              esc + b"*v10a200b30c2I" + esc + b"*v99I" + esc + b"*v6W" + bytes([1, 2, 3, 1, 1, 1]) + patterns +
              esc + b"*p300x300Y" + esc + b"*c600a600b1g4P" + esc + b"*c3g4P" + esc + b"*c9g4P" +
              esc + b"*c2Q" + esc + b"*c1Q"))
    # What is printed over what: text, raster and a plot under and over
    # white rules and pen 0, in layers.
    under = (esc + b"*p300x300YHHHH" + esc + b"*t300R" + esc + b"*r1A" + esc + b"*b2W\xff\xff" + esc + b"*rB")
    white = esc + b"*p290x250Y" + esc + b"*c200a100b1P"
    write("preview_fuzz", "print_order.bin",
          esc + b"E" + under + white + under + esc + b"%0BIN;SP1;PU0,0;RA2000,2000;TR0;SP0;RA1000,1000;" + esc +
          b"%0A" + white + esc + b"*v1o1T" + under + esc + b"*v0o0T" + under + b"\x0c" + esc + b"E")


def main():
    surveyx = sys.argv[1] if len(sys.argv) > 1 else None
    x_screen_seeds()
    x_reword_seeds()
    cfuncz_seeds()
    script_seeds()
    preview_seeds(surveyx)
    hpgl_seeds()


if __name__ == "__main__":
    main()
