# Thirty small pictures, as a byte stream and as an AVI file with sound.

ffmpeg -v error -f lavfi -i testsrc2=s=176x144:r=25 -frames:v 30 -pix_fmt yuv420p \
    -c:v libx264 -profile:v baseline -x264-params ref=2:slices=2:keyint=10 clip.264
ffmpeg -v error -r 25 -i clip.264 -f lavfi -i sine=r=8000:d=1.2 -c:v copy -c:a pcm_alaw clip.avi

# A hundred pictures with four key pictures: plain, with timing SEI before every picture, and with delimiters.
# NAME.264.packets gives the size and offset of each access unit, as ffprobe finds them.
encode() {
    ffmpeg -v error -f lavfi -i testsrc2=s=176x144:r=25 -frames:v 100 -pix_fmt yuv420p -f yuv4mpegpipe - |
        x264 --quiet --no-progress --demuxer y4m --bframes 0 --weightp 0 --ref 2 --keyint 25 --no-scenecut \
            --threads 1 "$@" - 2>/dev/null
}
encode -o plain.264
encode --bitrate 300 --vbv-maxrate 400 --vbv-bufsize 400 --nal-hrd vbr -o timed.264
encode --aud -o delimited.264
for stream in plain timed delimited; do
    ffprobe -v error -show_entries packet=pos,size -of csv=p=0 "$stream.264" >"$stream.264.packets"
done
