# JPEG images and an H.264 clip for the video decode stage, each with ffmpeg's planes of it as NAME.yuv.

ffmpeg() { command ffmpeg -v error -nostdin "$@"; }
scene() { ffmpeg -f lavfi -i "testsrc2=s=320x240,noise=alls=20:allf=t,scale=$1:$2,format=$3" "${@:4}"; }

# image NAME CJPEG-OPTION...
image() {
    cjpeg "${@:2}" -outfile "jpeg/$1.jpg" scene.ppm
    ffmpeg -i "jpeg/$1.jpg" -f rawvideo "$1.yuv"
}

mkdir jpeg
scene 75 53 rgb24 -frames:v 1 scene.ppm
for layout in 420:2x2 422:2x1 444:1x1 440:1x2 gray:1x1; do
    name=${layout%:*}
    options=(-sample "${layout#*:}")
    [[ $name != gray ]] || options+=(-grayscale)
    # At quality 50 and without -optimize, all the tables are those of T.81 Annex K.
    image "$name-standard" "${options[@]}" -quality 50
    image "$name-restarts" "${options[@]}" -quality 85 -restart 1B
    image "$name-fine" "${options[@]}" -quality 100 -optimize
done

echo '0; 1; 2;' >scans.txt
cjpeg -scans scans.txt -outfile jpeg/three-scans.jpg scene.ppm
cjpeg -progressive -outfile jpeg/progressive.jpg scene.ppm
cjpeg -arithmetic -outfile jpeg/arithmetic.jpg scene.ppm
cjpeg -sample 4x1 -outfile jpeg/411.jpg scene.ppm

# Three pictures of 176 x 136, coded as 176 x 144 with a crop.
scene 176 136 yuv420p -frames:v 3 -f yuv4mpegpipe clip.y4m
x264 --quiet --no-progress --profile baseline --ref 1 --aud --threads 1 -o clip.h264 clip.y4m
ffmpeg -i clip.h264 -f rawvideo clip.yuv
