# Two seconds of a voice-like signal (speech.s16), and what sox makes of it and of all G.711 codes.

pcm=(-t raw -r 8000 -c 1 -e signed -b 16 -L)

sox -R -n "${pcm[@]}" speech.s16 synth 2 triangle 110-440 synth 2 brownnoise mix tremolo 3 60 lowpass 2500 gain -n -6

printf "$(printf '\\x%02x' {0..255})" >codes
sox -t al -r 8000 -c 1 codes "${pcm[@]}" alaw.s16
sox -t ul -r 8000 -c 1 codes "${pcm[@]}" ulaw.s16

# sox codes AMR with DTX on, so the pause becomes comfort noise.
sox -D "${pcm[@]}" speech.s16 "${pcm[@]}" paused.s16 trim 0 1 pad 1@0.5
for mode in {0..7}; do
    sox -D "${pcm[@]}" paused.s16 -C "$mode" -t amr-nb "$mode.amr"
    sox -D -t amr-nb "$mode.amr" "${pcm[@]}" "amr-$mode.s16"
done

# For fuzz/audio/audio_fuzzer.cpp: the target, its setting, and a stream.
mkdir seeds
for mode in 01 03 05 23 27 42 43 44; do
    for words in 0f 28; do
        { printf "\\x00\\x$mode\\x00\\x01\\x$words\\x00" && head -c 200 speech.s16; } >"seeds/voice-$mode-$words"
    done
done
{ printf '\x01\x00' && tail -c +7 0.amr; } >seeds/amr
for type in 1 3 4 5 8; do
    { printf "\\x02\\x0$type\\x00\\x7d\\x00\\x00\\x20\\x01" && tail -c +7 7.amr; } >"seeds/stream-$type"
done
