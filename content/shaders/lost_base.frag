#version 300 es
// The headquarters is lost: the world drains to grey under a slowly pulsing red vignette.
precision mediump float;

in vec2 vUv;
uniform sampler2D uImage;
uniform float uTime;
out vec4 fragColor;

void main() {
    vec3 scene = texture(uImage, vUv).rgb;
    float grey = dot(scene, vec3(0.299, 0.587, 0.114));
    vec3 drained = mix(scene, vec3(grey), 0.75) * vec3(1.0, 0.82, 0.82);
    float pulse = 0.5 + 0.5 * sin(uTime * 3.0);
    float edge = smoothstep(0.35, 0.85, length(vUv - 0.5) * 1.4);
    vec3 red = vec3(0.75, 0.05, 0.05);
    fragColor = vec4(mix(drained, red, edge * (0.45 + 0.25 * pulse)), 1.0);
}
