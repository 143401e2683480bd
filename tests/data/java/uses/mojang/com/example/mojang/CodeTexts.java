package com.example.mojang;

import com.example.mojang.libs.nightconfig.core.CommentedConfig;
import com.mojang.blaze3d.vertex.VertexFormat;
import com.mojang.brigadier.CommandDispatcher;
import com.sun.net.httpserver.Headers;
import dev.latvian.mods.kubejs.script.BindingRegistry;
import kotlin.Metadata;
import net.minecraft.data.recipes.ShapedRecipeBuilder;
import org.jetbrains.annotations.Contract;
import org.lwjgl.opengl.GL20;
import org.quiltmc.config.api.annotations.Comment;
import org.teavm.jso.JSBody;

// Texts the mod hands to other code, which reads them exactly as they are: annotations the Kotlin
// runtime and tools read, shader source, vertex attribute and uniform names, script globals, a compared
// word, an HTTP header, a recipe's pattern and criterion, a command, a relocated config library's paths.
@Metadata(k = 1, d2 = {"Crystal Shader"/*注解*/, "compileCrystal"/*注解*/})
public class CodeTexts {
    @Comment("How brightly the crystal glows at night"/*配置*/)
    public int glow = 3;

    static final String[] SHADER = {"#version 150 core"/*代码*/, "uniform vec4 ColorModulator;"/*代码*/};

    @Contract("null -> null"/*注解*/)
    static String orNull(String text) {
        return text;
    }

    @JSBody(params = {"message"/*注解*/}, script = "console.log(message);"/*注解*/)
    static native void log(String message);

    static void compile(int shader) {
        GL20.glShaderSource(shader, String.join("\n"/*代码*/, SHADER));
        GL20.glShaderSource(shader, "#version 150\nout vec4 fragColor;\nvoid main() {\n}"/*代码*/);
    }

    static int modulator(int program) {
        return GL20.glGetUniformLocation(program, "ColorModulator"/*代码*/);
    }

    static VertexFormat format() {
        return VertexFormat.builder().add("Position"/*代码*/, null).add("UV0"/*代码*/, null).build();
    }

    static void bind(BindingRegistry registry) {
        registry.add("CrystalUtils"/*代码*/, new Object());
    }

    static boolean isInfinity(String text, int at) {
        return text.regionMatches(at, "Infinity"/*代码*/, 0, 8);
    }

    static String range(Headers headers) {
        return headers.getFirst("Range"/*代码*/);
    }

    static void recipe() {
        ShapedRecipeBuilder.shaped(null, null).pattern("#G#"/*代码*/).define('#', null).unlockedBy("has_crystal"/*代码*/, null);
    }

    static int reload(CommandDispatcher<Object> dispatcher, Object source) {
        return dispatcher.execute("crystal reload all"/*代码*/, source);
    }

    static void configure(CommentedConfig config) {
        config.set("crystal.glow"/*代码*/, 3);
        config.setComment("crystal.glow", "How strongly the crystal glows"/*配置*/);
    }
}
