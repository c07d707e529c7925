# Three seconds of H.264 and of Motion-JPEG to record, ten seconds of H.264 with an access unit delimiter before each
# picture, and three with the SEI of HRD timing before each, each with a list of its frames ("size,K" for a key frame)
# and one of its pictures' checksums; and a picture to take snapshots of.
source=(-v error -f lavfi -i testsrc2=size=352x288:rate=25)
h264=(-c:v libx264 -preset veryfast -g 25 -bf 0 -b:v 300k)

ffmpeg "${source[@]}" -frames:v 75 "${h264[@]}" -f h264 clip.h264
ffmpeg "${source[@]}" -frames:v 75 -c:v mjpeg -pix_fmt yuvj420p -q:v 6 -f mjpeg clip.mjpeg
ffmpeg "${source[@]}" -frames:v 250 "${h264[@]}" -x264-params aud=1 -f h264 delimited.h264
ffmpeg "${source[@]}" -frames:v 75 "${h264[@]}" -maxrate 300k -bufsize 600k -x264-params nal-hrd=vbr -f h264 timed.h264
for clip in clip.h264 clip.mjpeg delimited.h264 timed.h264; do
    codec=${clip#*.}
    ffprobe -v error -f $codec -show_entries packet=size,flags -of csv=p=0 $clip >$clip.frames
    ffmpeg -v error -f $codec -i $clip -f framemd5 - | awk '!/^#/ { print $NF }' >$clip.md5
done

ffmpeg "${source[@]}" -frames:v 1 -pix_fmt yuv420p -f rawvideo picture.yuv
