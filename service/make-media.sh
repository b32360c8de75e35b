#!/bin/sh
# Generates the demo media of the local service into the folder given as $1:
#   clip.ts, clip2.ts  MPEG-TS (MPEG-2 video, MP2 audio), 320x240, 25 fps,
#                      20.04 s: the pictures looped as the live channels
#                      (the length is whole video and audio frames, so the
#                      loop is seamless)
#   clip.mpg           MPEG-PS with a tone, exactly 10.0 s
#   titled.wmv         ASF, WMV2 + WMA, 5 s, title "Mivona 시험 영상"
#   untitled.wmv       the same without any metadata
#   tone.mp3           5 s tone with an ID3v1 (and ID3v2) title "시험 음악"
#   clip.rm            RealMedia, 5 s, only where ffmpeg can write it
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 OUTPUT-FOLDER" >&2
    exit 2
fi
out=$1
mkdir -p "$out"
work=$(mktemp -d "$out/.make-media.XXXXXX")
trap 'rm -rf "$work"' EXIT

ff() {
    ffmpeg -hide_banner -loglevel error -nostdin -y "$@"
}

# A caption on the picture where ffmpeg has drawtext and a font; the plain
# pattern otherwise.
caption() {
    echo "drawtext=text='$1':fontcolor=white:fontsize=26:box=1:boxcolor=black@0.6:boxborderw=6:x=(w-tw)/2:y=h-th-16"
}

live() { # name pattern tone-hz caption
    for video in "$2,$(caption "$4")" "$2"; do
        if ff -f lavfi -i "$video" -f lavfi -i "sine=frequency=$3:sample_rate=48000" \
              -t 20.04 -c:v mpeg2video -b:v 500k -g 25 -bf 0 -c:a mp2 -b:a 96k -ac 2 \
              -pes_payload_size 0 -f mpegts "$work/$1"; then
            return 0
        fi
    done
    return 1
}

live clip.ts "testsrc=size=320x240:rate=25" 440 "MIVONA TV 1" &
first=$!
live clip2.ts "smptebars=size=320x240:rate=25" 660 "MIVONA TV 2"
wait $first

# The audio starts a little after the video and ends before it, so the
# video alone gives the length.
ff -f lavfi -i "testsrc2=size=320x240:rate=25" \
   -itsoffset 0.02 -f lavfi -t 9.9 -i "sine=frequency=523:sample_rate=48000" \
   -t 10 -c:v mpeg1video -b:v 600k -g 25 -c:a mp2 -b:a 128k -f mpeg "$work/clip.mpg"

ff -f lavfi -i "smptebars=size=320x240:rate=25" -f lavfi -i "sine=frequency=660:sample_rate=44100" \
   -t 5 -c:v wmv2 -b:v 400k -c:a wmav2 -b:a 64k \
   -metadata title="Mivona 시험 영상" -f asf "$work/titled.wmv"
ff -f lavfi -i "smptebars=size=320x240:rate=25" -f lavfi -i "sine=frequency=660:sample_rate=44100" \
   -t 5 -c:v wmv2 -b:v 400k -c:a wmav2 -b:a 64k \
   -map_metadata -1 -fflags +bitexact -f asf "$work/untitled.wmv"

ff -f lavfi -i "sine=frequency=440:sample_rate=44100" -t 5 -c:a libmp3lame -b:a 128k \
   -write_id3v1 1 -metadata title="시험 음악" "$work/tone.mp3"

ff -f lavfi -i "testsrc=size=320x240:rate=25" -f lavfi -i "sine=frequency=440:sample_rate=44100" \
   -t 5 -c:v rv10 -b:v 400k -c:a ac3 -b:a 96k -f rm "$work/clip.rm" 2>/dev/null \
   || rm -f "$work/clip.rm"

# Into place only when all is made, so a failed run leaves nothing half done.
for f in "$work"/*; do
    mv -f "$f" "$out/"
done
