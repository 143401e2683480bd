package org.lwjgl.opengl;

public class GL20 {
    public static void glShaderSource(int shader, CharSequence string) {}

    public static int glGetUniformLocation(int program, CharSequence name) {
        return 0;
    }
}
