# Thirty small pictures, as a byte stream and as an AVI file with sound.

ffmpeg -v error -f lavfi -i testsrc2=s=176x144:r=25 -frames:v 30 -pix_fmt yuv420p \
    -c:v libx264 -profile:v baseline -x264-params ref=2:slices=2:keyint=10 clip.264
ffmpeg -v error -r 25 -i clip.264 -f lavfi -i sine=r=8000:d=1.2 -c:v copy -c:a pcm_alaw clip.avi
