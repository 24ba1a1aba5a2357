#version 300 es
// The headquarters is lost, for players who cannot tell red from green: the world drains to grey and the
// edges darken under a slowly pulsing deep blue, so the loss reads by brightness and blue, not by red.
precision mediump float;

in vec2 vUv;
uniform sampler2D uImage;
uniform float uTime;
out vec4 fragColor;

void main() {
    vec3 scene = texture(uImage, vUv).rgb;
    float grey = dot(scene, vec3(0.299, 0.587, 0.114));
    vec3 drained = mix(scene, vec3(grey), 0.85) * 0.85;
    float pulse = 0.5 + 0.5 * sin(uTime * 3.0);
    float edge = smoothstep(0.35, 0.85, length(vUv - 0.5) * 1.4);
    vec3 blue = vec3(0.03, 0.10, 0.42);
    fragColor = vec4(mix(drained, blue, edge * (0.55 + 0.25 * pulse)), 1.0);
}
