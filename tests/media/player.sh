# Clips for the tests of the whole player, with the pictures that ffmpeg decodes from them.

quiet=(-nostdin -v error)

# encode FILE PICTURES GRAPH X264_OPTION...
encode() {
    ffmpeg "${quiet[@]}" -f lavfi -i "$3" -frames:v "$2" -pix_fmt yuv420p -f yuv4mpegpipe - |
        x264 --quiet --no-progress --demuxer y4m --bframes 0 --weightp 0 --ref 2 "${@:4}" -o "$1" - 2>/dev/null
    ffmpeg "${quiet[@]}" -i "$1" -f rawvideo "${1%.*}.yuv"
}

# 101 pictures. The top left corner of picture n is grey, with the luma 20 + 2n.
corner='if(lt(X,32)*lt(Y,32),20+2*N,lum(X,Y))'
grey='if(lt(X,16)*lt(Y,16),128,p(X,Y))'
encode clip.264 101 "testsrc2=s=176x144:r=25,geq=lum='$corner':cb='$grey':cr='$grey':i=n" --keyint 25 --no-scenecut --qp 18

# The files hold the first 100.
for container in avi asf; do
    ffmpeg "${quiet[@]}" -r 25 -i clip.264 -frames:v 100 -c copy "clip.$container"
done

# One picture a second, to stay playing for as long as a test needs.
ffmpeg "${quiet[@]}" -r 1 -i clip.264 -c copy endless.avi

# Noise makes a first picture of about 80 KB.
encode large-key.264 11 "testsrc2=s=352x288:r=25,noise=alls=25:allf=u" --qp 14 --ipratio 1.6
# And at a high quality key pictures of 490 KB, and of 1.25 MB at the larger size.
encode large-704.264 7 "testsrc2=s=704x576:r=25,noise=alls=40:allf=u" --keyint 3 --no-scenecut --qp 8 --ipratio 1.6
encode large-1312.264 4 "testsrc2=s=1312x736:r=25,noise=alls=40:allf=u" --keyint 2 --no-scenecut --qp 6 --ipratio 1.6

# renumber_sequence IN OUT: gives the sequence parameter set of an x264 stream, of the id 0, the id 1, and points the
# picture parameter set, of the id 0, at it. seq_parameter_set_id is ue(v): 0 is the bit 1, and 1 is 010.
renumber_sequence() {
    perl -0777 -pe '
        my @units = split /(?=\x00\x00\x01)/;
        for (@units) {
            my ($start, $type, $body, $zeros) = /^(\x00\x00\x01)([\x67\x68])(.*?)(\x00*)\z/s or next;
            $body =~ s/\x00\x00\x03/\x00\x00/g;
            my $bits = unpack "B*", $body;
            my $at = $type eq "\x67" ? 24 : 1; # past profile, constraints and level, or past pic_parameter_set_id
            substr($bits, $at, 1) eq "1" or die "the sets do not have the id 0\n";
            substr($bits, $at, 1) = "010";
            $bits =~ s/10*\z/1/;
            $body = pack "B*", $bits . "0" x (-length($bits) % 8);
            $body =~ s/\x00\x00(?=[\x00-\x03])/\x00\x00\x03/g;
            $_ = $start . $type . $body . $zeros;
        }
        $_ = join "", @units;
    ' "$1" >"$2"
}

# A camera that changes its size for a while and back, each part with parameter sets of its own under the same ids.
# resized.yuv holds the pictures of the two parts at 352x288, resized-parts.yuv those of all three at their sizes.
encode resized-1.264 10 "testsrc2=s=352x288:r=25"
encode resized-2.264 10 "testsrc2=s=704x576:r=25"
encode resized-3.264 10 "testsrc2=s=352x288:r=25,negate"
cat resized-{1,2,3}.264 >resized.264
cat resized-{1,3}.yuv >resized.yuv
cat resized-{1,2,3}.yuv >resized-parts.yuv
ffmpeg "${quiet[@]}" -r 25 -i resized.264 -c copy resized.avi
# The same, but the large part has a sequence set of the id 1, and names it in a picture set of the id 0.
renumber_sequence resized-2.264 resized-2-sps1.264
cat resized-{1,2-sps1,3}.264 >resized-sps1.264
ffmpeg "${quiet[@]}" -r 25 -i resized-sps1.264 -c copy resized-sps1.avi
rm resized-[123]*

encode huge.264 3 "testsrc2=s=2048x1536:r=25" --preset ultrafast --qp 40
ffmpeg "${quiet[@]}" -r 25 -i huge.264 -c copy huge.avi
rm huge.264 huge.yuv

# starts FILE HEADERS: where the NAL units with these header bytes begin, with the zero_byte of a four-byte start code.
starts() {
    local start zero
    for start in $(LC_ALL=C grep -obUaP "\x00\x00\x01[$2]" "$1" | cut -d: -f1); do
        read -r zero < <(od -An -tu1 -j $((start - 1)) -N 1 "$1")
        echo $((zero == 0 ? start - 1 : start))
    done
}

# splice IN OUT HEAD PICTURE...: the stream, of one slice a picture, with HEAD in front of the pictures named.
splice() {
    local slices from=0 picture
    mapfile -t slices < <(starts "$1" '\x01\x21\x41\x61\x05\x25\x45\x65')
    for picture in "${@:4}"; do
        dd if="$1" iflag=skip_bytes,count_bytes skip="$from" count=$((slices[picture] - from)) status=none
        cat "$3"
        from=${slices[picture]}
    done >"$2"
    dd if="$1" iflag=skip_bytes skip="$from" status=none >>"$2"
}

# A camera whose key pictures after the first are I pictures, but for an IDR picture at 30, each behind the parameter
# sets that x264 writes only before IDR pictures, and in camera-recovery.264 also behind a recovery point SEI (D.1.8).
# With one reference picture, decoding can begin at any of them.
printf '0 I\n10 i\n20 i\n30 I\n40 i\n50 i\n' >camera.qp
encode camera.264 61 "testsrc2=s=176x144:r=25,geq=lum='$corner':cb='$grey':cr='$grey':i=n" --ref 1 --keyint 1000 \
    --no-scenecut --qp 18 --qpfile camera.qp
head -c "$(starts camera.264 '\x06' | head -1)" camera.264 >camera.sets
printf '\0\0\0\1\6\6\1\xC4\x80' | cat camera.sets - >camera.lead # recovery_frame_cnt 0, exact_match_flag 1
splice camera.264 camera-sets.264 camera.sets 10 20 40 50
splice camera.264 camera-recovery.264 camera.lead 10 20 40 50
rm camera.264 camera.qp camera.sets camera.lead

ffmpeg "${quiet[@]}" -i clip.264 -frames:v 1 -pix_fmt yuvj420p -q:v 2 picture.jpg
ffmpeg "${quiet[@]}" -i picture.jpg -f rawvideo picture.yuv
ffmpeg "${quiet[@]}" -i clip.264 -frames:v 10 -c:v mpeg4 -vtag DIVX mpeg4.avi
ffmpeg "${quiet[@]}" -i clip.264 -frames:v 10 -pix_fmt yuvj420p -c:v mjpeg mjpeg.avi

# Two seconds of a tone: as A-law, as its PCM, beside 50 pictures and alone.
ffmpeg "${quiet[@]}" -f lavfi -i sine=440:r=8000:d=2 -f alaw tone.alaw
tone=(-f alaw -ar 8000 -i tone.alaw)
ffmpeg "${quiet[@]}" "${tone[@]}" -f s16le tone.pcm
ffmpeg "${quiet[@]}" -r 25 -i clip.264 -frames:v 50 -c copy silent.avi
ffmpeg "${quiet[@]}" -i silent.avi "${tone[@]}" -c copy sound.avi
# A-law at a rate that the player does not decode.
ffmpeg "${quiet[@]}" -i silent.avi -f lavfi -i sine=440:r=22050:d=2 -c:v copy -c:a pcm_alaw fast-sound.avi
ffmpeg "${quiet[@]}" "${tone[@]}" -c copy sound-only.asf
