# 1280 x 720 images in 4:2:0, from little to much entropy-coded data. NAME.avi holds NAME.jpg 50 times.

# image NAME NOISE QUALITY
image() {
    ffmpeg -v error -f lavfi -i "mandelbrot=s=1280x720,format=yuv420p,noise=alls=$2" -frames:v 1 -f image2pipe -c:v ppm - |
        cjpeg -sample 2x2 -quality "$3" >"$1.jpg"
    ffmpeg -v error -loop 1 -i "$1.jpg" -frames:v 50 -c copy "$1.avi"
}

image smooth 0 50
image camera 8 80
image noisy 12 95
