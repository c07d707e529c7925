# Streams and files for the media input. NAME.packets lists what ffprobe finds in NAME, one packet to a line.

list_packets() {
    ffprobe -v error -show_data_hash adler32 -show_entries packet=codec_type,dts_time,size,flags,data_hash \
        -of csv=p=0 "$1" >"$1.packets"
}
run_ffmpeg() { ffmpeg -v error "$@"; }
# encode SIZE PICTURES X264_OPTION...; with $filter, its filters behind the source.
encode() {
    local size=$1 pictures=$2
    run_ffmpeg -f lavfi -i "testsrc2=size=$size:rate=25${filter:-}" -frames:v "$pictures" -pix_fmt yuv420p \
        -f yuv4mpegpipe - |
        x264 --quiet --no-progress --demuxer y4m --bframes 0 --weightp 0 --ref 2 --no-scenecut --threads 1 "${@:3}" - 2>/dev/null
}
sound=(-f lavfi -i anoisesrc=sample_rate=8000:seed=1)

encode 352x288 100 --keyint 25 -o plain.264
encode 352x288 100 --keyint 25 --slices 4 -o sliced.264
# Noise at a high quality: key pictures of 490 KB, and of 1.25 MB at the larger size.
noise=,noise=alls=40:allf=u
filter=$noise encode 704x576 7 --keyint 3 --qp 8 --ipratio 1.6 -o large-704.264
filter=$noise encode 1312x736 4 --keyint 2 --qp 6 --ipratio 1.6 -o large-1312.264
run_ffmpeg -f lavfi -i testsrc2=size=176x144:rate=25 -frames:v 100 -c:v mjpeg -f mjpeg clip.mjpeg

for container in avi asf; do
    run_ffmpeg -r 25 -i plain.264 "${sound[@]}" -t 4 -c:v copy -c:a pcm_alaw "h264.$container"
    run_ffmpeg -r 25 -i clip.mjpeg "${sound[@]}" -t 4 -c:v copy -c:a pcm_mulaw "mjpeg.$container"
    # Written to a pipe, a file keeps its provisional header.
    run_ffmpeg -i "h264.$container" -c copy -f "$container" - | cat >"piped.$container"
done
# Two empty chunks behind each picture.
run_ffmpeg -i clip.mjpeg -vf 'setpts=3*PTS' -frames:v 20 -fps_mode passthrough -c:v mjpeg gaps.avi
run_ffmpeg -r 25 -i plain.264 -c copy -packet_size 300 small_packets.asf
run_ffmpeg -r 25 -i plain.264 -f lavfi -i sine=sample_rate=22050 -t 1 -c:v copy -c:a pcm_alaw fast_sound.avi

for file in *.264 *.avi *.asf; do list_packets "$file"; done

# Small files, to be cut short and to seed the fuzzers.
mkdir streams avi asf chunks
encode 32x32 6 --keyint 3 --slices 2 -o streams/tiny.264
run_ffmpeg -f lavfi -i testsrc2=size=16x16 -frames:v 1 -f mjpeg streams/tiny.mjpeg
run_ffmpeg -r 5 -i streams/tiny.264 "${sound[@]}" -t 1.2 -c:v copy -af atrim=0:0.05 -c:a pcm_alaw avi/tiny.avi
run_ffmpeg -r 5 -i streams/tiny.264 "${sound[@]}" -t 1.2 -c:v copy -af atrim=0:0.05 -c:a pcm_alaw -packet_size 400 asf/tiny.asf

zeros() { head -c "$1" /dev/zero; }
{
    printf '00dcH264\5\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0first\0\0\0'
    printf '04wb\3\0\0\0pcm\0\0\0\0\0'
    printf '01dcH264\6\0\0\0\10\0\0\0\2\0\0\0\0\0\0\0extendedsecond\0\0'
} >chunks/raw
{ zeros 80 && printf TPLX53WG_2_R && zeros 420 && cat chunks/raw; } >chunks/recording
