import java.lang.annotation.Retention;
import java.lang.annotation.RetentionPolicy;
import net.minecraftforge.common.ForgeConfigSpec;

// Texts that read like sentences but the code needs as they are — an annotation's value, a config
// entry's key, a compared word, shader source — beside texts the player reads: tst_cli_uses translates
// every one with a pack and runs the class.
public class Needed {
    @Retention(RetentionPolicy.RUNTIME)
    @interface Info {
        String value();
    }

    @Info("Shows how brightly the crystal glows")
    public static int glow;

    static final String[] SHADER = {"uniform vec4 GlowColour;", "out vec4 fragColor;"};

    public static void main(String[] args) throws Exception {
        ForgeConfigSpec.Builder builder = new ForgeConfigSpec.Builder();
        builder.comment("Whether the crystal glows at night").define("Glow At Night", true);
        System.out.println("Shows how brightly the crystal glows");
        System.out.println(Needed.class.getField("glow").getAnnotation(Info.class).value());
        System.out.println("Infinity");
        System.out.println(args.length > 0 && args[0].regionMatches(0, "Infinity", 0, 8));
        Shaders.compile(SHADER);
    }
}
