# Three seconds of H.264 and of Motion-JPEG to record, each with a list of its frames ("size,K" for a key frame) and one
# of its pictures' checksums; and a picture to take snapshots of.
source=(-v error -f lavfi -i testsrc2=size=352x288:rate=25)

ffmpeg "${source[@]}" -frames:v 75 -c:v libx264 -preset veryfast -g 25 -bf 0 -b:v 300k -f h264 clip.h264
ffmpeg "${source[@]}" -frames:v 75 -c:v mjpeg -pix_fmt yuvj420p -q:v 6 -f mjpeg clip.mjpeg
for codec in h264 mjpeg; do
    ffprobe -v error -f $codec -show_entries packet=size,flags -of csv=p=0 clip.$codec >clip.$codec.frames
    ffmpeg -v error -f $codec -i clip.$codec -f framemd5 - | awk '!/^#/ { print $NF }' >clip.$codec.md5
done

ffmpeg "${source[@]}" -frames:v 1 -pix_fmt yuv420p -f rawvideo picture.yuv
